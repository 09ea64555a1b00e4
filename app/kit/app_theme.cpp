/*
 * Works out the application's colours from two flags, light and offline, and spreads them to
 * everything that draws. A single theme object holds the current colour set. A flag that really
 * changes goes through one rebuild, which replaces the colours, then updates the painters' flags,
 * the revision and the stock widgets' palette, and signals last. Painted widgets hook on to that
 * signal to repaint themselves.
 */
#include "app/kit/app_theme.h"

#include "app/kit/app_style.h"
#include "app/kit/formatting.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace orvex {

// Offline changes just the accent, the second accent and the alert; the rest hangs on `light`
// alone. The alert equals the accent in light but the second accent in dark: make(false, true)
// gives accent #FF6B6B and alert #FF9B9B.
AppColors AppColors::make(bool light, bool offline)
{
    AppColors c;
    c.light = light;
    c.offline = offline;
    if (light) {
        c.accent = offline ? QColor(0xDC2626) : QColor(0x8B5CF6);
        c.secondAccent = offline ? QColor(0xEF4444) : QColor(0xA78BFA);
        c.alert = offline ? QColor(0xDC2626) : QColor(0x8B5CF6);
        c.pageBackground = QColor(0xF6F7FA);
        c.surface = QColor(0xFFFFFF);
        c.card = QColor(0xFFFFFF);
        c.inputFill = QColor(0xFFFFFF);
        c.text = QColor(0x18181B);
        c.secondaryText = QColor(0x52525B);
        c.border = QColor(0xE2E4EA);
        c.error = QColor(0xEF4444);
        c.success = QColor(0x22C55E);
        c.amber = QColor(0xF59E0B);
    } else {
        c.accent = offline ? QColor(0xFF6B6B) : QColor(0x3D9EFF);
        c.secondAccent = offline ? QColor(0xFF9B9B) : QColor(0x7AB9FF);
        c.alert = offline ? QColor(0xFF9B9B) : QColor(0x7AB9FF);
        c.pageBackground = QColor(0x0A0B0F);
        c.surface = QColor(0x1B1E27);
        c.card = QColor(0x1E2129);
        c.inputFill = QColor(0x1E2129);
        c.text = QColor(0xEEF0F4);
        c.secondaryText = QColor(0xA1A1AA);
        // Given by components because a QColor made from a plain RGB number is always opaque; 31 /
        // 255 is about 0.12.
        c.border = QColor(255, 255, 255, 31); // white at 12 %
        c.error = QColor(0xF87171);
        c.success = QColor(0x34D399);
        c.amber = QColor(0xFBBF24);
    }
    c.onAccent = QColor(Qt::white);
    return c;
}

// Fills the colours without rebuild, so the revision stays 0 and no signal goes out.
AppTheme::AppTheme() : m_colors(AppColors::make(true, false))
{
    AppPalette::light = true;
    AppPalette::offline = false;
    // Stock widgets take the palette from the start, not only after the first theme change.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyToApplication();
}

AppTheme& AppTheme::instance()
{
    static AppTheme* theme = new AppTheme; // lives for the whole run
    return *theme;
}

void AppTheme::setLight(bool light)
{
    if (light != m_colors.light)
        rebuild(light, m_colors.offline);
}

void AppTheme::setOffline(bool offline)
{
    if (offline != m_colors.offline)
        rebuild(m_colors.light, offline);
}

void AppTheme::rebuild(bool light, bool offline)
{
    // Overwritten in place: a reference got from colors() stays valid and reads the new values.
    m_colors = AppColors::make(light, offline);
    // The painters' flags follow the theme, so the two never disagree.
    AppPalette::light = light;
    AppPalette::offline = offline;
    ++m_revision;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyToApplication();
    // Last, so that slots already find the new colours, flags and palette.
    emit themeChanged(m_revision);
}

void AppTheme::applyToApplication() const
{
    const AppColors& c = m_colors;
    // The style first: installing one may reset the application's palette.
    AppStyle::install();
    QPalette p;
    p.setColor(QPalette::Window, c.pageBackground);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.inputFill);
    p.setColor(QPalette::AlternateBase, c.card);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.secondaryText);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, c.onAccent);
    p.setColor(QPalette::ToolTipBase, c.light ? QColor(0x18181B) : QColor(0xEEF0F4));
    p.setColor(QPalette::ToolTipText, c.light ? QColor(0xFFFFFF) : QColor(0x18181B));
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::Mid, c.border);
    // After the general roles: setColor without a group sets all groups and would overwrite these.
    p.setColor(QPalette::Disabled, QPalette::Text, c.secondaryText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.secondaryText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.secondaryText);
    QApplication::setPalette(p);
}

QColor alertColor()
{
    return appColors().alert;
}

void repaintOnThemeChange(QWidget* widget)
{
    // With the widget as context, Qt drops the connection when it dies, so the captured pointer is
    // not used afterwards. Each call adds another connection.
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, widget, [widget] { widget->update(); });
}

} // namespace orvex
