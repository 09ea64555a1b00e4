#pragma once

#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace orvex::gallery {

// One page of the gallery: a widget built fresh for every language and theme. A height of 0 takes
// the widget's own size hint; `settleMs` is how long (real time, with the gallery's fast clock) to
// let entrances and overlays run before the picture is taken.
struct GalleryPage
{
    QString name;
    std::function<QWidget*()> make;
    QSize size{420, 0};
    int settleMs = 60;
};

QList<GalleryPage>& galleryPages();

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
