#include "app/kit/app_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace orvex {

namespace {

const QStringList& textFamilies()
{
    // Arabic glyphs are missing from Noto Sans and Latin ones from Noto Sans Arabic, so each script
    // finds its own face in this chain whatever the order.
    static const QStringList families{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")};
    return families;
}

} // namespace

QFont::Weight fontWeightOf(int cssWeight)
{
    return QFont::Weight(qBound(100, cssWeight, 900));
}

void installAppFonts()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    if (!QFontDatabase::families().contains(QStringLiteral("Material Icons"))) {
        QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
    }
    QFont font = QGuiApplication::font();
    font.setFamilies(textFamilies());
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    QGuiApplication::setFont(font);
}

QFont appFont(qreal pixelSize, int weight)
{
    QFont font;
    font.setFamilies(textFamilies());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(fontWeightOf(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace orvex
