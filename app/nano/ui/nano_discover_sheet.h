#pragma once

#include "app/nano/nano_discover_model.h"
#include "app/nano/ui/nano_context.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace orvex {

class ProviderScope;

// The search of every online subscriber's Nano IP by his MAC, with the found addresses to save.
class NanoDiscoverSheet final : public QWidget
{
    Q_OBJECT
public:
    NanoDiscoverSheet(NanoScreenContext context, QString routerId, QWidget* parent = nullptr);

    NanoDiscoverModel& model() { return m_model; }
    // No higher than what it shows needs (the sheet stops at 92 % of the window); the results scroll.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }

private:
    void rebuild();
    QWidget* buildResults();
    QWidget* buildRow(const NanoDiscoveryRow& row);

    NanoDiscoverModel m_model;
    QWidget* m_header;
    QWidget* m_searchAgain;
    QVBoxLayout* m_bodyLayout;
};

// Shows the discovery of a router's subscribers' Nano IPs; completes when it closes.
QCoro::Task<> showNanoDiscoverSheet(QWidget* context, ProviderScope& scope, QString routerId);
QCoro::Task<> showNanoDiscoverSheet(QWidget* context, NanoScreenContext nano, QString routerId);

// "Find my subscribers' Nano IPs by MAC": what opens the discovery, where it is offered.
QString nanoFindByMacText();

} // namespace orvex
