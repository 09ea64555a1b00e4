#pragma once

#include "app/routers/router_records.h"
#include "app/routers/ui/router_widgets.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class AppController;
class IconButton;

// Which required PPP profiles, IP pools and queue types the backend found on one router.
class RouterValidationScreen final : public RouterPageFrame
{
    Q_OBJECT
public:
    RouterValidationScreen(AppController& controller, QString routerId, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    const std::optional<RouterValidation>& result() const { return m_result; }
    IconButton* refreshButton() const { return m_refresh; }

    QCoro::Task<> load();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    QWidget* groupCard(const QString& title, Icon icon, const RouterCheckGroup& group, bool sectors) const;

    QPointer<AppController> m_controller;
    QString m_routerId;
    IconButton* m_refresh;
    bool m_loading = true;
    QString m_error;
    std::optional<RouterValidation> m_result;
};

// The log lines of a router with a filter by severity.
class SystemErrorsScreen final : public RouterPageFrame
{
    Q_OBJECT
public:
    SystemErrorsScreen(AppController& controller, QString routerId, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    const std::optional<RouterLogs>& logs() const { return m_logs; }
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    IconButton* refreshButton() const { return m_refresh; }

    QCoro::Task<> load();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    QPointer<AppController> m_controller;
    QString m_routerId;
    IconButton* m_refresh;
    bool m_loading = true;
    QString m_error;
    std::optional<RouterLogs> m_logs;
    QString m_filter = QStringLiteral("all");
};

// The colour and icon of a log level: red for critical and error, amber for warning, the accent
// with the information icon for any other level.
QColor logLevelColor(const QString& level);
Icon logLevelIcon(const QString& level);

// One log line: level icon, time, the first three topics, the message in a selectable box.
class RouterLogCard final : public QWidget
{
    Q_OBJECT
public:
    explicit RouterLogCard(const RouterLogEntry& entry, QWidget* parent = nullptr);
    int topicCount() const { return m_topics; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_topics = 0;
};

} // namespace orvex
