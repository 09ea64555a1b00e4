#pragma once

#include "app/nano/nano_readings_notifier.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvex {

class AnimationActivity;

// What a tile shows for one reading: the three metric lines, or the Nano picture with its marks.
struct NanoTileContent
{
    enum class Kind { picture, metrics };
    struct Line
    {
        QString label;
        QString value;
        enum class Tone { good, fair, bad, muted } tone = Tone::muted;
        bool operator==(const Line&) const = default;
    };

    Kind kind = Kind::picture;
    // The picture's flags.
    bool faded = false;
    bool authError = false;
    bool offline = false;
    // The metric lines and their opacity.
    QList<Line> lines;
    qreal opacity = 1.0;

    bool operator==(const NanoTileContent&) const = default;
};

// The tile's content for a reading; none: waiting for the first one.
NanoTileContent nanoTileContent(const std::optional<NanoReading>& reading);
// "dBm", "CCQ" or "CAP", and "LAN" lines of a reading's numbers.
QList<NanoTileContent::Line> nanoMetricsLines(
    double signal, std::optional<double> ccq, std::optional<double> capacity, std::optional<qint64> ether);

// The Nano picture of a tile: faded at 40 %, a red dot for a refused login, else an accent disc
// with a cross for a radio that cannot be read.
void paintNanoBadgeIcon(QPainter& painter, const QRectF& rect, bool faded, bool authError, bool offline);

// The tile in its box: the metric lines, or the picture with its marks; `focused` draws the
// keyboard focus's stronger border. For cards painted without widgets of their own.
void paintNanoTile(QPainter& painter, const QRectF& rect, const NanoTileContent& content, bool focused = false);
// What a tile shows for a target now: the faded picture without one.
NanoTileContent nanoBadgeContent(const NanoReadingsNotifier* notifier, const std::optional<NanoTarget>& target);

// The live signal tile in the corner of a subscriber card. While it is shown and active it keeps
// its target watched by the readings notifier and repaints only when that target's reading changes.
class NanoSignalBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit NanoSignalBadge(QWidget* parent = nullptr);
    ~NanoSignalBadge() override;

    // The notifier and the target (none: nothing to read). A target with the same key changes nothing.
    void bind(NanoReadingsNotifier* notifier, const std::optional<NanoTarget>& target);
    const std::optional<NanoTarget>& target() const { return m_target; }
    // The target watched now: none while inactive or without a target.
    const std::optional<NanoTarget>& watching() const { return m_current; }
    const NanoTileContent& content() const { return m_content; }

    QSize sizeHint() const override { return {42, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retarget();
    void refreshContent();

    QPointer<NanoReadingsNotifier> m_notifier;
    std::optional<NanoTarget> m_target;
    std::optional<NanoTarget> m_current;
    QPointer<NanoReadingHolder> m_holder;
    QMetaObject::Connection m_holderConnection;
    AnimationActivity* m_activity = nullptr;
    NanoTileContent m_content;
    bool m_pressed = false;
};

} // namespace orvex
