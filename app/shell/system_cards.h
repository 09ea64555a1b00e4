#pragma once

#include "app/kit/box_shadow.h"
#include "app/kit/icons.h"
#include "app/kit/paint_cache.h"
#include "app/kit/value_animation.h"
#include "app/shell/system_entries.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvex {

class ShadowCaster;

// A system's logo in a rounded square with a soft shadow.
class SystemBadge final : public QWidget
{
    Q_OBJECT
public:
    SystemBadge(const SystemEntry& entry, qreal size, QWidget* parent = nullptr);

    // Paints the badge into the square `box`, shadow included (it reaches below the box).
    static void paint(QPainter& painter, const QRectF& box, const SystemEntry& entry);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemEntry m_entry;
    qreal m_size;
};

// The card's round "What is this?" button: a glowing sweep-gradient ring around a help icon.
class SystemHelpButton final : public QAbstractButton
{
    Q_OBJECT
public:
    SystemHelpButton(const QColor& color, const QString& label, QWidget* parent = nullptr);

    // When embedded, the owner paints the button (so it follows the owner's press scale).
    void setEmbedded(bool embedded) { m_embedded = embedded; }
    static void paintAt(QPainter& painter, const QPointF& centre, const QColor& color, bool hovered, bool down);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor m_color;
    bool m_embedded = false;
};

// The card's round default button: an icon in a plain circle.
class DefaultToggleButton final : public QAbstractButton
{
    Q_OBJECT
public:
    DefaultToggleButton(
        Icon icon, const QColor& color, const QString& label, qreal iconSize, QWidget* parent = nullptr);

    void setLook(Icon icon, const QColor& color, const QString& label);
    void setEmbedded(bool embedded) { m_embedded = embedded; }
    static void paintAt(QPainter& painter, const QPointF& centre, Icon icon, const QColor& color, qreal iconSize,
        bool hovered, bool down);
    Icon glyph() const { return m_icon; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Icon m_icon;
    QColor m_color;
    qreal m_iconSize;
    bool m_embedded = false;
};

// The card of one management system on the choice screen. A tap anywhere outside its two buttons
// opens the system; the card shrinks a little while pressed.
class SystemCard final : public QWidget
{
    Q_OBJECT
public:
    SystemCard(const SystemEntry& entry, bool isDefault, std::function<void()> onOpen, std::function<void()> onHelp,
        std::function<void()> onToggleDefault, QWidget* parent = nullptr);
    ~SystemCard() override;

    const SystemEntry& entry() const { return m_entry; }
    bool isDefault() const { return m_isDefault; }
    void setIsDefault(bool isDefault);
    // Reads its texts again in the language in effect.
    void retranslate();
    bool pressed() const { return m_pressed; }
    qreal scale() const { return m_scale.value(); }
    SystemHelpButton* helpButton() const { return m_help; }
    // The card's shadow, and whether the card draws it itself; a screen whose layout would clip
    // it (items packed closer than the shadow reaches) turns that off and paints it underneath.
    QList<BoxShadow> shadows() const;
    static constexpr qreal cornerRadius = 24;
    void setCastsShadow(bool casts);
    DefaultToggleButton* defaultButton() const { return m_toggle; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The shadow's look or the pressed scale changed.
    void shadowChanged();

private:
    struct Geometry;
    Geometry geometryFor(int width) const;
    void setPressed(bool pressed);
    void refreshLook();
    void placeButtons();
    void paintCard(QPainter& p) const;

    SystemEntry m_entry;
    bool m_isDefault;
    std::function<void()> m_onOpen;
    std::function<void()> m_onHelp;
    std::function<void()> m_onToggleDefault;
    bool m_pressed = false;
    bool m_hovered = false;
    ValueAnimation m_scale;
    SystemHelpButton* m_help;
    DefaultToggleButton* m_toggle;
    QPointer<ShadowCaster> m_shadow;
    PaintCache m_picture;
};

// The body of the explanation dialog: the introduction, one row per feature and, when the system
// has one, the link to the maker's site.
class SystemExplanation final : public QWidget
{
    Q_OBJECT
public:
    SystemExplanation(const SystemExplanationText& explanation, const QColor& color, QWidget* parent = nullptr);

    // The full address the site link opens; empty without a link.
    QString siteUrl() const { return m_site; }
    // Opens the site in the desktop's browser (http and https only).
    void openSite();

private:
    QString m_site;
};

// The site address as shown: without "https://" and one trailing "/".
QString displaySiteAddress(const QString& address);

} // namespace orvex
