#pragma once

#include "app/agent/compensation_flow.h"
#include "app/agent/isp_outage_model.h"
#include "app/kit/page_frames.h"
#include "app/routers/routing_switches_state.h"

#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class SessionContext;

// The ISP outage schedule in a bottom sheet; `toastOk` tells a successful save.
QCoro::Task<> showIspOutageSheet(
    QWidget* context, SessionContext& session, std::function<void(const QString&)> toastOk);

// The content of the outage sheet over its model.
class IspOutageSheet final : public QWidget
{
    Q_OBJECT
public:
    IspOutageSheet(SessionContext& session, std::function<void(const QString&)> toastOk, QWidget* parent = nullptr);
    IspOutageModel& model() { return m_model; }
    QCoro::Task<> save();
    QCoro::Task<> addDate();
    QCoro::Task<> pickTime(bool disconnect);
    QSize sizeHint() const override { return {420, 720}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    IspOutageModel m_model;
    std::function<void(const QString&)> m_toastOk;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    bool m_started = false;
};

// The service routing page: one card per service group with its switch.
class RoutingSwitchesPage final : public PageFrame
{
    Q_OBJECT
public:
    RoutingSwitchesPage(SessionContext& session, QString routerName, QWidget* parent = nullptr);
    RoutingSwitchesState& state() { return m_state; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    RoutingSwitchesState m_state;
    QString m_routerName;
    QScrollArea* m_scroll;
    QVBoxLayout* m_groupsLayout;
    QWidget* m_groupArea = nullptr;
    QLabel* m_summary;
    // Each group's state as last drawn, so that a changed switch slides to its new place.
    QHash<QString, QString> m_drawnStates;
    bool m_started = false;
};

// The compensation page: form, preview, progress, stopped and result.
class CompensationPage final : public PageFrame
{
    Q_OBJECT
public:
    CompensationPage(SessionContext& session, QString routerName, QWidget* parent = nullptr);
    CompensationFlow& flow() { return m_flow; }
    QCoro::Task<> confirmAndApply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QWidget* buildForm();
    QWidget* buildPreview();
    QWidget* buildProgress();
    QWidget* buildEnd(bool stopped);
    QWidget* headerCard();

    CompensationFlow m_flow;
    QString m_routerName;
    QVBoxLayout* m_layout;
    QWidget* m_view = nullptr;
    CompensationStage m_shownStage = CompensationStage::form;
    bool m_started = false;
    bool m_built = false;
};

} // namespace orvex
