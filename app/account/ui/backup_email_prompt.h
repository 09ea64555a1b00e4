#pragma once

#include "app/account/account_forms.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>

class QComboBox;

namespace orvex {

class AccountPageButton;
class AppController;
class GradientButton;
class DecoratedTextField;
class ThemedLabel;

// The daily backup e-mail reminder: the recipient address and the delivery time (hour, minute, AM
// or PM). Only its two buttons close it: "Enable & save" and "Later".
class BackupEmailSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit BackupEmailSheet(AppController* controller, QWidget* parent = nullptr);

    DecoratedTextField* emailField() const { return m_email; }
    QComboBox* hourBox() const { return m_hour; }
    QComboBox* minuteBox() const { return m_minute; }
    QComboBox* periodBox() const { return m_period; }
    GradientButton* saveButton() const { return m_save; }
    AccountPageButton* laterButton() const { return m_later; }
    QString errorText() const { return m_error; }
    bool isSaving() const { return m_saving; }
    BackupTime time() const;

    QCoro::Task<> save();
    void later();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setSaving(bool saving);
    void setError(const QString& text);

    QPointer<AppController> m_controller;
    DecoratedTextField* m_email;
    QComboBox* m_hour;
    QComboBox* m_minute;
    QComboBox* m_period;
    ThemedLabel* m_errorLabel;
    GradientButton* m_save;
    AccountPageButton* m_later;
    QString m_error;
    bool m_saving = false;
};

// Shows the reminder over the window of `context` and resolves when it has closed.
QCoro::Task<> showBackupEmailSheet(QWidget* context, AppController* controller);

// Shows nothing. The first host of a run asks the backend, 1.5 s after it is first shown, whether
// the manager should be invited to set up the daily backup e-mail, and if so shows the reminder
// (after a guided tour on screen has ended). Collectors and the maker's staff are never asked.
class BackupEmailPromptHost final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{1500};

    explicit BackupEmailPromptHost(AppController& controller, QWidget* parent = nullptr);

    // Set by the first host of the run, never cleared by the program; tests put it back.
    static bool& startedThisRun();
    // The check has run to its end (whether or not the reminder was shown).
    bool hasChecked() const { return m_checked; }

signals:
    void checked(bool prompted);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> checkPrompt();
    void finishCheck(bool prompted);

    QPointer<AppController> m_controller;
    bool m_checked = false;
};

} // namespace orvex
