#pragma once

#include "app/kit/box_shadow.h"
#include "app/kit/icons.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/value_animation.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

namespace orvex {

// One tile of the shell's subscriber-view sheet: a tinted rounded square with the view's icon and
// its label (two lines at most). A tap runs the action.
class ShellViewTile final : public QWidget
{
    Q_OBJECT
public:
    ShellViewTile(QString label, Icon icon, QColor color, std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {200, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    Icon m_icon;
    QColor m_color;
    std::function<void()> m_onTap;
};

// One tab of a shell's bottom navigation: the tab page's route (its key), its icon and label, and
// the count on its badge (none for 0).
struct ShellNavEntry
{
    QString route;
    Icon icon = Icon::info;
    QString label;
    int badge = 0;
};

// The floating bottom navigation of a system's shell: the entries from the leading edge, each a
// `BottomTabItem` of the widget kit, spaced evenly on a rounded bar. A tap asks for the tab's
// route through the action; the shell answers with setTab.
class ShellBottomNav final : public QWidget
{
    Q_OBJECT
public:
    explicit ShellBottomNav(std::function<void(const QString& route)> onTabChange, QWidget* parent = nullptr);

    // `fallback`: the tab shown selected while the chosen one is not on the bar.
    void setEntries(const QList<ShellNavEntry>& entries, const QString& fallback = {});
    void setTab(const QString& route);
    void setBottomInset(int inset);
    QString tab() const { return m_tab; }
    // The routes on the bar, from the leading edge.
    QStringList tabs() const;
    // The badge text of a count: none for 0, "99+" from 100.
    static QString badgeText(int count);
    // Where a tab's item sits (tests and guides); empty for a tab not on the bar.
    QRectF itemRect(const QString& route) const;
    BottomTabItem* item(const QString& route) const { return m_items.value(route); }
    // True while the bar and its items are put down from one picture of their present look.
    bool drawsFromOnePicture() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the bar's picture shows: the frame's place and colours, and each shown child, where it
    // stands, with its own look.
    struct Look
    {
        QSize size;
        int pixelRatio = 1;
        QRectF bar;
        bool light = false;
        QRgb border = 0;
        struct Piece
        {
            QRect geometry;
            std::variant<BottomTabItem::Look, ShadowCaster::Look, NavCountBadge::Look> look;
            bool operator==(const Piece&) const = default;
        };
        QList<Piece> pieces;
        bool operator==(const Look&) const = default;
    };
    // The look of the bar with its items at rest, in one picture; `over` holds, in their order,
    // the children's pixels that fall on a see-through pixel of the bar (a shadow past its rim),
    // which go down after it as they would one by one.
    struct OnePicture
    {
        struct Layer
        {
            QPointF at;
            QImage image;
        };
        Look look;
        QPixmap picture;
        QList<Layer> over;
    };

    QRectF barRect() const;
    void paintFrame(QPainter& p) const;
    std::optional<Look> onePictureLook() const;
    void makeOnePicture();
    void layoutItems();
    void showSelection();

    std::function<void(const QString&)> m_onTabChange;
    QString m_tab;
    QString m_fallback;
    QStringList m_order;
    QHash<QString, BottomTabItem*> m_items;
    int m_inset = 0;
    std::optional<OnePicture> m_onePicture;
    bool m_onePictureDue = false;
};

// A grey heading of the profile page's sections.
class ProfileSectionLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileSectionLabel(QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The language choice of the panel systems' screens: "العربية" and "English" side by side.
class PanelLanguagePicker final : public QWidget
{
    Q_OBJECT
public:
    // `onChoose` sets the panel language and stores it under "el_lang_v1".
    explicit PanelLanguagePicker(std::function<void(const QString&)> onChoose, QWidget* parent = nullptr);

    // The choice shown as selected for a language code: "ar" for Arabic, "en" for any other.
    static QString selectedFor(const QString& languageCode);
    QRectF choiceRect(const QString& code) const;

    QSize sizeHint() const override { return {320, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(const QString&)> m_onChoose;
    ValueAnimation m_selection; // 0 = Arabic, 1 = English
};

} // namespace orvex

namespace orvex {

// A trailing action of a tab's app bar: an icon button that runs `run`, or the tab's own control
// when `build` is set.
struct ShellBarAction
{
    Icon icon = Icon::info;
    QString tooltip;
    QColor color;
    QString objectName;
    std::function<void()> run;
    std::function<QWidget*(QWidget* parent)> build;
};

// The app bar of the own system's shell over the tabs that have one: the menu button and the theme
// switch in a 104 wide leading area, the tab's title, and the tab's trailing actions (as wide, or as
// wide as they need). A trailing control with a bool "compact" property (a labelled button that can
// show its icon alone) takes its smaller form while the bar leaves the title less than it needs;
// when the title is still short of room, the leading area gives up what it keeps beyond its two
// buttons, then the gaps between the controls and at the edges narrow (down to 2), then the
// title's type steps down (to 13 in 16).
class ShellAppBar final : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> openMenu;
        std::function<void()> toggleTheme;
        bool menuDot = false; // a dot on the menu button
    };

    static constexpr int kSideWidth = 104;
    static constexpr int kEdge = 8; // the bar's margin at each end
    static constexpr int kGap = 6; // between two controls
    static constexpr int kMaxTightness = 4; // pixels the gaps and margins give up at most

    ShellAppBar(bool lightTheme, Actions actions, const QList<ShellBarAction>& trailing, QWidget* title,
        QWidget* parent = nullptr);

    QSize sizeHint() const override { return {430, 56}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    void setTightness(int steps);
    int trailingWidth() const;

    QWidget* m_leading = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_trailing = nullptr;
    QList<QWidget*> m_compactable;
    QFont m_titleFont;
    int m_fullTrailing = 0;
    int m_tightness = 0;
    bool m_compact = false;
};

} // namespace orvex
