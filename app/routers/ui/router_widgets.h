#pragma once

#include "app/kit/error_box.h"
#include "app/kit/icons.h"
#include "app/kit/page_frames.h"
#include "app/routers/router_records.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class CircularSpinner;
class DecoratedTextField;

// A page of the routers area: the app bar's back control and Escape leave it with `false`.
class RouterPageFrame : public PageFrame
{
    Q_OBJECT
public:
    explicit RouterPageFrame(const QString& title, QWidget* parent = nullptr);

    // Leaves the page through its navigator with `result`.
    void leave(bool result);
    // The page is the one on top of its navigator and the program is in the foreground.
    bool isOnScreen() const;
};

// A colour for a style sheet, alpha included.
QString cssColor(const QColor& color);

// A label for outside text (never rich text) in the app's font.
QLabel* plainLabel(const QString& text, qreal size, int weight, const QColor& color, QWidget* parent = nullptr);
// A scroll area without a frame over the page background, holding `content`.
QScrollArea* scrollBody(QWidget* content);

// The forms' wide button, filled with `color` or outlined in it; while busy a small spinner
// takes the icon's place.
class ActionButton final : public QAbstractButton
{
    Q_OBJECT
public:
    ActionButton(const QString& label, Icon icon, bool filled, QWidget* parent = nullptr);

    void setBusy(bool busy, const QString& busyLabel = {});
    bool isBusy() const { return m_busy; }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_busyLabel;
    Icon m_icon;
    bool m_filled;
    bool m_busy = false;
    QColor m_color;
    CircularSpinner* m_spinner;
};

// A small rounded chip tinted with a colour: an optional icon and a text.
class TintChip final : public QWidget
{
    Q_OBJECT
public:
    TintChip(const QString& text, const QColor& color, std::optional<Icon> icon = std::nullopt, bool mono = false,
        QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString m_text;
    QColor m_color;
    std::optional<Icon> m_icon;
    bool m_mono;
};

// A chip of a filter row: tinted and bordered in its accent while selected, neutral otherwise.
class SelectableChip final : public QAbstractButton
{
    Q_OBJECT
public:
    SelectableChip(const QString& label, const QColor& accent, bool selected, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
    bool m_selected;
};

// The result of a connection test: green when the router answered, red when not, with its
// identity, version, board and latency.
class ConnectionTestCard final : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionTestCard(const ConnectionTestResult& result, QWidget* parent = nullptr);
    int detailRows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_rows = 0;
};

// A centred column: an icon on a tinted circle, a title, a message and an optional button.
QWidget* centredMessage(Icon icon, const QColor& color, const QString& title, const QString& message,
    QWidget* button = nullptr, QWidget* parent = nullptr);

// The field of the router forms: outlined, with the label and an icon; obscured for passwords.
DecoratedTextField* routerFormField(const QString& label, Icon icon, bool obscured, const QString& placeholder = {});

} // namespace orvex
