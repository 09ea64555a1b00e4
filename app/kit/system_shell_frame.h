#pragma once

#include "app/kit/area_registry.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvex {

class IdleWarmUp;
class ProviderScope;
class ShellAppBar;
class ShellBottomNav;
class ShellPageStack;

// The frame of a system's tabs, shared by the own system's shell and the panel systems' shells:
// the tabs the areas registered for the system (their pages, built once and kept alive, their app
// bars and badges), a strip for a banner under the app bar, and the floating tab bar. It keeps no
// state of its own: the host says which tab shows and is told which one the user picked, and the
// frame follows whenever `follow` is called.
class SystemShellFrame final : public QWidget
{
    Q_OBJECT
public:
    struct Host
    {
        QString system; // the `TabEntry::system` of the tabs it shows
        // The route of the tab to show (the host's visibility rules already applied).
        std::function<QString()> shownRoute;
        std::function<void(const QString& route)> selectRoute;
        // Marked selected on the bar while the shown tab is not on it.
        QString fallbackRoute;
        std::function<bool()> lightTheme;
        std::function<QString()> language;
        std::function<void()> openMenu;
        std::function<void()> toggleTheme;
        // A dot on the menu button (unread news); empty: never.
        std::function<bool()> menuDot;
    };

    SystemShellFrame(ProviderScope& scope, Host host, QWidget* parent = nullptr);
    ~SystemShellFrame() override;

    // Shows what the host and the tabs' entries say now.
    void follow();
    // Follows nothing from here on (the owner is going; its tab pages may still signal).
    void stop() { m_stopped = true; }
    // Sits between the app bar and the pages; it takes no room while hidden.
    void setBanner(QWidget* banner);
    // The pages end this far above the frame's bottom: room for what a host lays over them there.
    void setPagesBottomRoom(int room);

    QString shownRoute() const { return m_shownRoute; }
    ShellAppBar* appBar() const { return m_appBar; }
    ShellBottomNav* tabBar() const { return m_nav; }
    ShellPageStack* pages() const { return m_pages; }
    QWidget* tabPage(const QString& route) const { return m_built.value(route); }
    // Readies the tabs' first frames while idle (`TabEntry::warmUp`), from after the frame's first.
    IdleWarmUp* warmUp() const { return m_warmUp; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyPendingBar();
    void rebuildAppBar();
    std::optional<TabEntry> entryOf(const QString& route) const;
    QWidget* buildTabPage(const QString& route);
    int pageKey(const QString& route);
    void placeNav();
    void queueWarmUps();

    ProviderScope& m_scope;
    Host m_host;
    QVBoxLayout* m_column = nullptr;
    ShellAppBar* m_appBar = nullptr;
    ShellPageStack* m_pages = nullptr;
    ShellBottomNav* m_nav = nullptr;
    QString m_shownRoute;
    QString m_appBarKey;
    // A bar change waiting for the slide's second frame (see follow()).
    QMetaObject::Connection m_barAfterFirstFrame;
    quint64 m_barChanges = 0;
    QHash<QString, QPointer<QWidget>> m_built;
    QStringList m_pageKeys;
    IdleWarmUp* m_warmUp = nullptr;
    bool m_stopped = false;
    bool m_painted = false;
};

} // namespace orvex
