#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orvex {

class GradientButton;

// The content of the confirmation dialog: a tinted icon disc with the title, the message, a cancel
// text button and the confirm button in the action's colour.
class ConfirmDialog final : public QWidget
{
    Q_OBJECT
public:
    ConfirmDialog(QColor color, Icon icon, const QString& message, const QString& title, const QString& confirmLabel,
        const QString& cancelLabel, QWidget* parent = nullptr);

    QString message() const;
    QString confirmLabel() const;
    QString cancelLabel() const;
    QAbstractButton* confirmButton() const;
    QAbstractButton* cancelButton() const;
    QLabel* messageLabel() const { return m_message; }
    // A widget under the message (the dialog takes it) and, when not empty, a second text under it.
    void addContent(QWidget* content, const QString& after);
    QLabel* afterLabel() const { return m_after; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void answered(bool confirmed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QColor m_color;
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_after = nullptr;
    QVBoxLayout* m_body;
    QAbstractButton* m_cancel;
    GradientButton* m_confirm;
};

// Asks before an action with consequences. True only when the confirm button closed the dialog;
// cancel, a tap outside and the back action give false. The confirm label defaults to the text of
// "confirm", the cancel label to that of "cancel". The dialog keeps its opener's direction unless
// `direction` fixes one (some dialogs read right to left in both languages).
QCoro::Task<bool> showConfirmDialog(QWidget* context, QColor color, Icon icon, QString message, QString title,
    std::optional<QString> confirmLabel = std::nullopt, std::optional<Qt::LayoutDirection> direction = std::nullopt,
    std::optional<QString> cancelLabel = std::nullopt);
// The same with `content` under the message and the text `after` under it.
QCoro::Task<bool> showConfirmDialog(QWidget* context, QColor color, Icon icon, QString message, QWidget* content,
    QString after, QString title, std::optional<QString> confirmLabel = std::nullopt);

} // namespace orvex
