#pragma once

#include "app/kit/icons.h"
#include "app/nano/nano_records.h"

#include <QFrame>
#include <QWidget>

class QVBoxLayout;

namespace orvex {

// The pieces that show one reading inside the Nano panel. None holds state of its own.

// A card with a thin frame: a header (icon, title, optional trailing piece), a divider and a body.
class NanoPanelSection final : public QFrame
{
    Q_OBJECT
public:
    NanoPanelSection(const QString& title, Icon icon, QWidget* trailing, QWidget* body, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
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

// A pulsing dot and "Live" for the panel's own check, else a small spinner and the reading's age.
class LiveAgeLabel final : public QWidget
{
    Q_OBJECT
public:
    LiveAgeLabel(bool live, qint64 ageSeconds, QWidget* parent = nullptr);
};

// One reading: the section with its rows and, when the MACs disagree, a warning under it.
class NanoSignalCard final : public QWidget
{
    Q_OBJECT
public:
    NanoSignalCard(const NanoReading& reading, const QString& callerId, bool live, QWidget* parent = nullptr);

    // The row labels shown, top to bottom (tests).
    QStringList rowLabels() const { return m_rows; }
    bool showsMacWarning() const { return m_macWarning; }

private:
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
