#pragma once

// The EarthLink reports page: the account's figures (the panel's subscription report, else the
// session's own counts), renewals this month and last, counts by status and plan, and the affiliate
// group's cards.

#include "app/base/json.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace orvex {

class EarthlinkSessionPart;

class EarthlinkReportsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit EarthlinkReportsScreen(EarthlinkSessionPart& part, QWidget* parent = nullptr);

    bool affiliatesLoaded() const { return m_affiliates.has_value() || !m_affiliatesError.isEmpty(); }

private:
    QCoro::Task<> loadReport();
    QCoro::Task<> loadAffiliates();
    void render();

    QPointer<EarthlinkSessionPart> m_part;
    QString m_lang;
    QScrollArea* m_scroll;
    JsonObject m_report;
    std::optional<QList<JsonObject>> m_affiliates;
    QString m_affiliatesError;
};

// One affiliate of the group: name and balance, hierarchy, and four figures.
QWidget* affiliateDashboardCard(const JsonObject& row, const QString& lang, QWidget* parent = nullptr);

} // namespace orvex
