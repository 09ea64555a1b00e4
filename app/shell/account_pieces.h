#pragma once

#include "app/kit/box_shadow.h"
#include "app/kit/icons.h"
#include "app/kit/initials_avatar.h"
#include "app/kit/paint_cache.h"
#include "app/session/settings.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvex {

class Paragraph;
class ShadowCaster;

// The greeting above the system cards: the user's initial in a gradient circle and his name.
class WelcomeHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeHeader(const QString& name, QWidget* parent = nullptr);
    void setName(const QString& name);
    QString name() const { return m_name; }
    // The initial's circle and its shadow. The shadow reaches past the header's edges, so the
    // header draws it only when told to; the choice screen paints it under its column instead.
    QRectF circle() const;
    static QList<BoxShadow> circleShadows();
    void setCastsShadow(bool casts);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }
    QSize minimumSizeHint() const override { return {120, heightForWidth(std::max(width(), 120))}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeColumn();

    QString m_name;
    bool m_castsShadow = true;
    Paragraph* m_greeting;
    Paragraph* m_nameText;
};

// The application's logo in the choice screen's header; the guide pointer starts from it.
class ChoiceScreenLogo final : public QWidget
{
    Q_OBJECT
public:
    explicit ChoiceScreenLogo(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {54, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A soft round glow that fades from the colour in the centre to nothing at the rim.
class BackgroundGlow final : public QWidget
{
    Q_OBJECT
public:
    BackgroundGlow(const QColor& color, qreal diameter, qreal opacity, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    qreal m_opacity;
    PaintCache m_picture;
};

// A round avatar with the initial of a name on the welcome gradient.
class AccountAvatar final : public QWidget
{
    Q_OBJECT
public:
    AccountAvatar(const QString& name, qreal diameter, QWidget* parent = nullptr);
    void setName(const QString& name);
    static void paintAt(QPainter& painter, const QRectF& circle, const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};

// The "Account" button of the choice screen's header: avatar, label and chevron on a small card;
// a red dot on the avatar while collection requests wait for the manager.
class AccountButton final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountButton(const QString& displayName, QWidget* parent = nullptr);
    void setDisplayName(const QString& name);
    void setPendingDot(bool shown);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_name;
    bool m_dot = false;
    bool m_hovered = false;
};

// A small pill: an optional icon and a label, tinted with a colour.
class RoleChip final : public QWidget
{
    Q_OBJECT
public:
    RoleChip(
        const QString& label, const QColor& color, std::optional<Icon> icon = std::nullopt, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_color;
    std::optional<Icon> m_icon;
};

// One saved account in the account switcher: avatar, name with its role chip, the user name or
// the note that the session ended, and the current chip or a remove button.
class SavedAccountRow final : public QWidget
{
    Q_OBJECT
public:
    SavedAccountRow(const SavedAccount& account, bool current, std::function<void()> onTap,
        std::function<void()> onRemove = {}, QWidget* parent = nullptr);

    const SavedAccount& account() const { return m_account; }
    // The chip beside the name: none for administrators.
    RoleChip* roleChip() const { return m_roleChip; }
    // The trailing element: the "Current" chip, the remove button or nothing.
    QWidget* trailing() const { return m_trailing; }
    // The second line's text.
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SavedAccount m_account;
    bool m_current;
    bool m_hovered = false;
    std::function<void()> m_onTap;
    std::function<void()> m_onRemove;
    RoleChip* m_roleChip = nullptr;
    QWidget* m_trailing = nullptr;
    Paragraph* m_subtitle = nullptr;
};

// The content of a modal "please wait" dialog: a spinner and a text.
class BusyDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit BusyDialog(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints the page background behind its content; on the desktop there is no bottom system inset
// to keep clear of.
class BottomInsetBackground final : public QWidget
{
    Q_OBJECT
public:
    explicit BottomInsetBackground(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvex
