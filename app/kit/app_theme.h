#pragma once

#include <QColor>
#include <QObject>

class QWidget;

namespace orvex {

// The colours of one palette (light or dark, online or offline), as the theme table fixes them.
struct AppColors
{
    bool light = true;
    bool offline = false;
    QColor accent; // selection, focus borders, progress, buttons
    QColor secondAccent; // softer second accent of badges and highlights
    QColor alert; // highlighted texts and icons (alertColor)
    QColor pageBackground; // pages, canvas, splash
    QColor surface; // dialogs, sheets, message bars
    QColor card; // card fill
    QColor inputFill;
    QColor text; // primary text
    QColor secondaryText; // secondary text and unselected controls
    QColor border; // borders and dividers
    QColor error;
    QColor success;
    QColor amber;
    QColor onAccent; // text and icons drawn on the accent

    static AppColors make(bool light, bool offline);
};

// The one application theme: the light flag, the offline flag (the accent turns red while offline)
// and a revision that rises on every change, so that painted widgets repaint and cached colours
// are rebuilt.
class AppTheme final : public QObject
{
    Q_OBJECT
public:
    static AppTheme& instance();

    bool isLight() const { return m_colors.light; }
    bool isOffline() const { return m_colors.offline; }
    int themeRevision() const { return m_revision; }
    const AppColors& colors() const { return m_colors; }

    // Each raises themeRevision and emits themeChanged only when the flag really changes.
    void setLight(bool light);
    void setOffline(bool offline);

    // Applies the palette to the stock widgets of the application (scroll bars, plain text edits).
    void applyToApplication() const;

signals:
    void themeChanged(int revision);

private:
    AppTheme();
    void rebuild(bool light, bool offline);

    AppColors m_colors;
    int m_revision = 0;
};

// Shortcut for the current palette.
inline const AppColors& appColors()
{
    return AppTheme::instance().colors();
}

// The softer alert colour of cards and badges: #DC2626 / #FF9B9B while offline, else #8B5CF6 /
// #7AB9FF (light / dark).
QColor alertColor();

// Repaints `widget` whenever the theme changes, for as long as it lives.
void repaintOnThemeChange(QWidget* widget);

} // namespace orvex
