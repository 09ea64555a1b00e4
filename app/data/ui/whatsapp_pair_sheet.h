#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QStackedLayout;

namespace orvex {

class AppController;
class BackendClient;
class WaButton;

// Links the manager's number by a pairing code: asks the backend for a code, shows and copies it,
// and waits (every 2 s) until the session is connected; it then closes with true.
class WhatsAppPairSheet final : public QWidget
{
    Q_OBJECT
public:
    enum class View { form, requesting, code };

    WhatsAppPairSheet(AppController& controller, const QString& phone, bool autoStart, QWidget* parent = nullptr);
    ~WhatsAppPairSheet() override;

    View view() const;
    QString phoneText() const;
    void setPhoneText(const QString& text);
    QString code() const { return m_code; }
    QString shownCode() const;
    QString error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    bool isWaiting() const { return m_wait.isActive(); }

    void requestCode();
    void copyCode();
    void changeNumber();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> runRequest(QString phone);
    QCoro::Task<> waitTick();
    void openWhatsApp();
    void startWaiting();
    void refresh();

    QPointer<AppController> m_controller;
    std::shared_ptr<BackendClient> m_client;
    QString m_language;
    bool m_autoStart;
    bool m_busy;
    bool m_started = false;
    bool m_seenPairing = false;
    bool m_waitReading = false;
    QString m_code;
    QString m_error;
    QTimer m_wait;

    QStackedLayout* m_views;
    QLineEdit* m_phone;
    WaButton* m_getCode;
    QLabel* m_requestingPhone;
    QLabel* m_codeLabel;
    WaButton* m_newCode;
    QLabel* m_errorLabel;
};

} // namespace orvex
