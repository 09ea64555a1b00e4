#pragma once

#include "app/kit/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QLabel;

namespace orvex {

class GradientButton;

// The EarthLink confirmation sheet: the icon in the confirm colour, the title, the message and
// "Cancel" beside a filled button in that colour with the confirm label.
class ElConfirmSheet final : public QWidget
{
    Q_OBJECT
public:
    ElConfirmSheet(QColor color, Icon icon, const QString& title, const QString& message, const QString& confirmLabel,
        QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    QColor confirmColor() const { return m_color; }
    QAbstractButton* confirmButton() const;
    QAbstractButton* cancelButton() const { return m_cancel; }

private:
    QColor m_color;
    QLabel* m_title;
    QLabel* m_message;
    QAbstractButton* m_cancel;
    GradientButton* m_confirm;
};

// Asks in the sheet above; true only when its confirm button closed it (a swipe, a tap outside or
// the back action answer false). Without a colour the confirm button is the theme's error red.
QCoro::Task<bool> showElConfirmSheet(QWidget* context, QString confirmLabel, QString message, Icon icon, QString title,
    std::optional<QColor> color = std::nullopt);

} // namespace orvex
