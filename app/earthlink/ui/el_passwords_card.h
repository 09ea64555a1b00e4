#pragma once

// Both passwords of one EarthLink subscriber as their requests answer: each shown (or its error in
// its place) with a copy button, and "Copy username and password" once the router password came.

#include "app/earthlink/el_records.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QAbstractButton;
class QLabel;

namespace orvex {

class ElPasswordsCard final : public QWidget
{
    Q_OBJECT
public:
    // A password asked of EarthLink; throws the EarthlinkError to show in its place.
    using Request = std::function<QCoro::Task<QString>()>;

    // Both requests start at once.
    ElPasswordsCard(
        const ElSubscriber& subscriber, Request routerPassword, Request accountPassword, QWidget* parent = nullptr);

    // What each block shows: empty while it loads, "—" for an empty password, else the password
    // or the error.
    QString routerPasswordText() const { return m_router.shown; }
    QString accountPasswordText() const { return m_account.shown; }
    QAbstractButton* copyBothButton() const { return m_copyBoth; }

private:
    struct Block
    {
        QWidget* spinner = nullptr;
        QLabel* value = nullptr;
        QAbstractButton* copy = nullptr;
        QString label;
        QString password;
        QString shown;
    };
    QWidget* makeBlock(Block& block, const QString& title, const QString& name);
    QCoro::Task<> load(Request request, bool account);
    void copy(const QString& text, const QString& label);

    ElSubscriber m_subscriber;
    Block m_router;
    Block m_account;
    QAbstractButton* m_copyBoth = nullptr;
};

} // namespace orvex
