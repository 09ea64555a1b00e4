#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace orvex::gallery {

// One page of the gallery: a widget built fresh for every language and theme. A height of 0 takes
// the widget's own size hint. The picture is taken once the page is quiet (no entrance running, no
// request or worker under way, every step of `whenSettled` run) and `ready` holds, when given.
struct GalleryPage
{
    QString name;
    std::function<QWidget*()> make;
    QSize size{420, 0};
    std::function<bool(QWidget*)> ready = {};
};

QList<GalleryPage>& galleryPages();

// Runs `step` once the page is quiet and `until` holds (when given), after the steps queued before
// it; dropped with `context`. Pages script what a user does with it (open a card once the list is
// in, then a sheet).
void whenSettled(QObject* context, std::function<void()> step, std::function<bool()> until = {});

// Runs `hook` on every pass of the events while the page settles, as long as `context` lives.
void duringSettle(QObject* context, std::function<void()> hook);

// Holds the countdown of every in-app banner under `root` a little after its start, as a still
// frame: run to its end, the banner would close before the picture.
void holdBannerCountdowns(QWidget* root);

// Registers a page from any file of the gallery: `static GalleryRegistrar r{{"name", [] {...}}};`
struct GalleryRegistrar
{
    explicit GalleryRegistrar(GalleryPage page) { galleryPages().append(std::move(page)); }
};

// A window-like root for overlay pieces: page background, an overlay host over it and a stand-in
// screen below (a title and a few cards), so sheets, dialogs and toasts are seen over real content.
QWidget* makeScreenRoot(const QString& title);

// The Arabic or English text of a pair, by the gallery's current language.
QString tr2(const char* ar, const char* en);

// A page in the theme's background with a padded column; `layout` receives the column.
QWidget* canvas(QVBoxLayout*& layout, int spacing);

} // namespace orvex::gallery
