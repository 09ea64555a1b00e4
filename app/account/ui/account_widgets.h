#pragma once

#include "app/kit/error_box.h"
#include "app/kit/icons.h"
#include "app/kit/page_frames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvex {

class CircularSpinner;
class DecoratedTextField;

// Palette roles of the account screens' texts.
enum class TextRole { primary, secondary, error, success, amber, accent };

// The colour of a role in the current palette.
QColor colorOf(TextRole role);

// A label in the app font whose colour follows the theme. Plain text unless asked otherwise.
class ThemedLabel : public QLabel
{
    Q_OBJECT
public:
    ThemedLabel(const QString& text, qreal pixelSize, int weight, TextRole role, QWidget* parent = nullptr);
    void setRole(TextRole role);
    // Overrides the role's colour until the role is set again.
    void setColor(const QColor& color);
    TextRole role() const { return m_role; }

private:
    void refresh();
    TextRole m_role;
    std::optional<QColor> m_color;
};

// A full page of the account screens: the app bar with its back arrow, a scrolling column, and a
// dimmed cover with a spinner while a request runs. Back and Escape close it.
class AccountPage : public PageFrame
{
    Q_OBJECT
public:
    explicit AccountPage(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    void setBusyCover(bool busy);
    bool hasBusyCover() const;
    // Leaves the page (what back and Escape do).
    void leave();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_column;
    QWidget* m_cover;
};

// A rounded button: filled in its colour, outlined in it, or a bare link.
class AccountPageButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { filled, outlined, link };
    AccountPageButton(
        const QString& label, Look look, std::optional<Icon> icon = std::nullopt, QWidget* parent = nullptr);
    // Invalid: the accent.
    void setColor(const QColor& color);
    void setButtonHeight(int height);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look m_look;
    std::optional<Icon> m_icon;
    QColor m_color;
    int m_height = 44;
    bool m_hovered = false;
};

// A rounded badge on the accent gradient (or a colour) with a white icon.
class IconBadge final : public QWidget
{
    Q_OBJECT
public:
    IconBadge(
        Icon icon, int size, qreal iconSize, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    qreal m_iconSize;
    std::optional<QColor> m_color;
};

// A labelled form field of the registration and setup forms.
DecoratedTextField* labeledField(const QString& label, const QString& hint, Icon icon);

// A red snack-like toast of a local form error, for 4 seconds.
void showFormError(const QString& message);

} // namespace orvex
