#pragma once

#include "app/session/settings.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QAbstractScrollArea;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class AppController;
class Paragraph;
class SavedAccountRow;

// The account switcher: the accounts saved on this device, newest first, each switched to with a
// tap and removed after a confirmation, and the way to sign in to one more. The current account
// has no remove button. Closes itself before a switch or "Add account" starts, so the progress
// dialog and the toasts appear over the application.
class SavedAccountsSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit SavedAccountsSheet(AppController& controller, QWidget* parent = nullptr);

    const QList<SavedAccount>& accounts() const { return m_accounts; }
    QList<SavedAccountRow*> rows() const;
    QAbstractButton* addButton() const { return m_add; }
    QAbstractScrollArea* scrollArea() const;

    void switchTo(const SavedAccount& account);
    void confirmRemove(const SavedAccount& account);
    void addAccount();
    // Reads the saved accounts again and rebuilds the rows.
    void reload();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool signedIn() const;
    void rebuildRows();
    void fitScrollBar();

    QPointer<AppController> m_controller;
    QList<SavedAccount> m_accounts;
    QList<SavedAccountRow*> m_rows;
    QWidget* m_handle = nullptr;
    QWidget* m_header = nullptr;
    Paragraph* m_hint = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QAbstractButton* m_add = nullptr;
};

// Opens the account switcher as a modal bottom sheet over the window of `context`, with its top
// corners rounded, always laid out right to left. The sheet, or nullptr without an overlay.
SavedAccountsSheet* showSavedAccountsSheet(QWidget* context, AppController& controller);

} // namespace orvex
