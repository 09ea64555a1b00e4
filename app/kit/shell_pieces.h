#pragma once

#include "app/base/enums.h"
#include "app/kit/icons.h"
#include "app/kit/value_animation.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace orvex {

class BottomTabItem;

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

// The floating bottom navigation of the own system's shell: devices, dashboard, debts and, for a
// super admin, the admin tab, from the leading edge, each a `BottomTabItem` of the widget kit, spaced
// evenly on a rounded bar. A tap asks for the tab through the action; the shell answers with setTab.
class ShellBottomNav final : public QWidget
{
    Q_OBJECT
public:
    struct Labels
    {
        QString debts;
        QString reseller;
        QString devices;
        std::optional<QString> admin; // absent when the user may not see the admin tab
    };

    ShellBottomNav(std::function<void(AppTab)> onTabChange, QWidget* parent = nullptr);

    void setTab(AppTab tab);
    void setDebtsBadge(int count);
    void setLabels(const Labels& labels);
    void setBottomInset(int inset);
    AppTab tab() const { return m_tab; }
    QList<AppTab> tabs() const;
    // The badge text of a count: none for 0, "99+" from 100.
    static QString badgeText(int count);
    // Where a tab's item sits (tests and guides); empty for a tab not on the bar.
    QRectF itemRect(AppTab tab) const;
    BottomTabItem* item(AppTab tab) const { return m_items[size_t(tab)]; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF barRect() const;
    void layoutItems();
    void showSelection();

    std::function<void(AppTab)> m_onTabChange;
    AppTab m_tab = AppTab::debts;
    Labels m_labels;
    int m_inset = 0;
    std::array<BottomTabItem*, 4> m_items{};
};

// The ring of online subscribers on the panel dashboards: online over total, animated over 700 ms
// from its previous value, with the online count, "Online" and "online / total" in its centre.
class OnlineCountRing final : public QWidget
{
    Q_OBJECT
public:
    explicit OnlineCountRing(std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setCounts(int online, int total);
    // online / total clamped to 0..1; 0 without a total.
    static qreal ratio(int online, int total);
    qreal shownValue() const { return m_value.value(); }
    QString countsLine() const;

    QSize sizeHint() const override { return {170, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    int m_online = 0;
    int m_total = 0;
    ValueAnimation m_value;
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

// The app bar of the own system's shell on the dashboard and device tabs: the menu button and the
// theme switch in a 104 wide leading area, the tab's title, and on the dashboard the add-user (when
// allowed) and view-options actions. The debts and admin tabs have no app bar.
class ShellAppBar final : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> openMenu;
        std::function<void()> toggleTheme;
        std::function<void()> addUser;
        std::function<void()> viewOptions;
    };

    ShellAppBar(
        AppTab tab, bool lightTheme, bool addAllowed, Actions actions, QWidget* title, QWidget* parent = nullptr);

    static bool shownOn(AppTab tab) { return tab == AppTab::reseller || tab == AppTab::devices; }
    QSize sizeHint() const override { return {430, 56}; }
};

} // namespace orvex
