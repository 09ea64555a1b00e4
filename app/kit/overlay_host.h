#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;

namespace orvex {

// The back action: Escape, the back key, Alt+Left (the platform's "back") or the mouse's back
// button.
bool isBackAction(const QEvent* event);

// Stacking order of overlay entries: banners under modal sheets and dialogs, toasts above all.
enum class OverlayLayer { banner = 10, modal = 20, toast = 30 };

// A widget shown over the root content by an OverlayHost. By default it covers the whole root; an
// entry that covers only a part (a toast, a banner) places itself.
class OverlayEntry : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayEntry(QWidget* parent = nullptr) : QWidget(parent) { }

    // The entry's geometry inside a root of the given rectangle.
    virtual QRect placementIn(const QRect& rootRect) const { return rootRect; }
    // Re-places the entry (after its size wish changed).
    void relayout();
    // The back action came to this entry as the topmost one: answers whether it took it. Sheets,
    // dialogs and tours take it (even when they refuse to close); toasts and banners let it pass
    // to what is under them.
    virtual bool handleBack() { return false; }
    // Whether the content under the entry is covered (a sheet or dialog over a scrim): the
    // content's decorative animations pause meanwhile. Toasts, banners and tours leave it running.
    virtual bool coversContent() const { return false; }
};

// The one layer over the main window's content that stacks toasts, banners, sheets and dialogs.
// Entries are children of the root widget, kept above the content and in layer order.
class OverlayHost final : public QObject
{
    Q_OBJECT
public:
    // Installs a host over `root` (the widget that holds the application's content); the host lives
    // as long as the root. The last installed host that is still alive is the application's.
    static OverlayHost* install(QWidget* root);
    // The application's host, or nullptr before one is installed.
    static OverlayHost* current();
    // The host over the window that holds `widget`, else the application's.
    static OverlayHost* of(const QWidget* widget);

    QWidget* root() const { return m_root; }

    // Shows `entry` in `layer`, above the entries already in that layer; the host takes ownership.
    void insert(OverlayEntry* entry, OverlayLayer layer);
    // Takes `entry` off and deletes it later; nothing when it is not inserted.
    void remove(OverlayEntry* entry);
    bool contains(const OverlayEntry* entry) const;
    QList<OverlayEntry*> entries(OverlayLayer layer) const;
    QList<OverlayEntry*> entries() const;
    // Offers the back action to the entries from the top down; answers whether one took it.
    bool handleBack();

signals:
    void entriesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* root);
    void restack();
    void followCover();

    struct Item
    {
        QPointer<OverlayEntry> entry;
        OverlayLayer layer;
    };
    QWidget* m_root;
    QList<Item> m_items;
    bool m_covered = false;
};

} // namespace orvex
