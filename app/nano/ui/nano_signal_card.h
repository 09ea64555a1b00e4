#pragma once

#include "app/kit/icons.h"
#include "app/nano/nano_records.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orvex {

class IconLabel;
class NanoLiveBadge;

// The pieces that show one reading inside the Nano panel. None holds state of its own.

// A card with a thin frame: a header (icon, title, optional trailing piece), a divider and a body.
class NanoPanelSection final : public QFrame
{
    Q_OBJECT
public:
    NanoPanelSection(const QString& title, Icon icon, QWidget* trailing, QWidget* body, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setIcon(Icon icon);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconLabel* m_icon;
    QLabel* m_title;
};

// An icon and a bold text in one colour, on that colour at 10 %, framed at 32 %.
class NanoStatusBadge final : public QFrame
{
    Q_OBJECT
public:
    NanoStatusBadge(Icon icon, const QColor& color, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A label on the start side and a value piece on the end side.
class NanoInfoRow final : public QWidget
{
    Q_OBJECT
public:
    NanoInfoRow(const QString& label, QWidget* value, QWidget* parent = nullptr);
};

// A row whose value is a text (left to right, "-" when empty).
QWidget* nanoTextRow(const QString& label, const QString& value);

// Six blocks from red to green for a signal text, the value in dBm and a green dot.
class NanoSignalMeter final : public QWidget
{
    Q_OBJECT
public:
    explicit NanoSignalMeter(const QString& signal, QWidget* parent = nullptr);

    int litBlocks() const { return m_lit; }
    QString valueText() const { return m_text; }
    QColor valueColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_value;
    int m_lit = 0;
    QString m_text;
};

// The SSID in the accent colour, under it the access point's name when it differs.
class NanoSsidLabel final : public QWidget
{
    Q_OBJECT
public:
    NanoSsidLabel(const QString& ssid, const QString& apName, QWidget* parent = nullptr);
};

// One reading: the section with its rows and, when the MACs disagree, a warning under it. The
// panel keeps one card and gives it each new reading, so its live badge cross-fades and pulses on.
class NanoSignalCard final : public QWidget
{
    Q_OBJECT
public:
    NanoSignalCard(const NanoReading& reading, const QString& callerId, bool live, QWidget* parent = nullptr);

    void setReading(const NanoReading& reading, const QString& callerId, bool live);

    // The row labels shown, top to bottom (tests).
    QStringList rowLabels() const { return m_rows; }
    bool showsMacWarning() const { return m_macWarning; }
    NanoPanelSection* section() const { return m_section; }
    NanoLiveBadge* liveBadge() const { return m_badge; }

private:
    NanoPanelSection* m_section;
    NanoLiveBadge* m_badge;
    QWidget* m_rowsHost;
    QWidget* m_rowsBox = nullptr;
    QWidget* m_warning = nullptr;
    QStringList m_rows;
    bool m_macWarning = false;
};

// Shown while the first reading is awaited.
class NanoReadingSkeleton final : public QWidget
{
    Q_OBJECT
public:
    explicit NanoReadingSkeleton(QWidget* parent = nullptr);
};

} // namespace orvex
