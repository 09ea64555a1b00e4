#pragma once

#include "app/kit/icons.h"
#include "app/net/session_user.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace orvex {

class AppController;
class ManagementSystemNotifier;

// What an entry of the account sheet leads to.
enum class AccountSheetAction { superAdminPanel, profile, whatsAppLink, support, appSettings, switchAccount, logout };

// The entries a user sees, in the order shown: collectors manage neither profile nor WhatsApp,
// and the maker's staff have their own panel in place of support.
QList<AccountSheetAction> accountSheetActions(const SessionUser& user);

// The display name when there is one, else the user name.
QString accountShownName(const SessionUser& user);

// "Collector for <owner>" for a collector, the account caption for everyone else.
QString accountRoleLine(const SessionUser& user, QStringView language);

// The label of an entry in a language.
QString accountSheetLabel(AccountSheetAction action, QStringView language);

// One row of the account sheet: the entry's icon in a small tinted box and its label in bold.
class AccountSheetEntry final : public QAbstractButton
{
    Q_OBJECT
public:
    AccountSheetEntry(AccountSheetAction action, const QString& label, QWidget* parent = nullptr);

    AccountSheetAction action() const { return m_action; }
    QColor tint() const;
    Icon icon() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AccountSheetAction m_action;
};

// The account sheet's content: the drag handle, the user's card, the entries that apply to him and
// the version line. It shows the user as he was when it opened. A tap on an entry closes the sheet
// with the entry's action as its result.
class AccountSheet final : public QWidget
{
    Q_OBJECT
public:
    AccountSheet(
        const SessionUser& user, const QString& versionLabel, const QString& language, QWidget* parent = nullptr);

    QList<AccountSheetEntry*> entries() const { return m_entries; }
    QList<AccountSheetAction> actions() const;
    AccountSheetEntry* entry(AccountSheetAction action) const;
    QString shownName() const { return m_shownName; }
    QString roleLine() const { return m_roleLine; }
    QString versionLabel() const { return m_version; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void chosen(orvex::AccountSheetAction action);

private:
    QString m_shownName;
    QString m_roleLine;
    QString m_version;
    QList<AccountSheetEntry*> m_entries;
};

// Opens the account sheet of the signed-in user over the window of `context`. Nothing opens without
// a signed-in user or an overlay (nullptr). The chosen entry's action runs once the sheet has
// closed, against `context`, and not at all when that screen has gone meanwhile.
AccountSheet* openAccountSheet(QWidget* context, AppController& controller);

// Runs an entry's action as if chosen from a sheet opened on `context`.
void runAccountSheetAction(AccountSheetAction action, QWidget* context, AppController& controller);

// "Change management system": back to the system choice screen, without storing anything.
class ChangeSystemButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ChangeSystemButton(ManagementSystemNotifier& systems, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
};

} // namespace orvex
