#pragma once

#include <QColor>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

namespace orvex {

class SawtoothLoop;

// One frame of scrambling toward `target`: its first floor(progress x length) characters settled,
// the rest drawn from the Latin or the Arabic alphabet; spaces always stay spaces.
QString scrambleTowards(const QString& target, bool latin, qreal progress, QRandomGenerator& random);

// A caption as a terminal prompt ("> ", the text, a blinking block) that keeps switching between its
// Arabic and its English wording (in capitals), dissolving one into the other: Arabic stands 1.92 s,
// scrambles into English for 0.77 s, English stands 1.92 s, scrambles back and Arabic stands 1.02 s
// of a 6.4 s cycle.
class ScrambleLine final : public QWidget
{
    Q_OBJECT
public:
    ScrambleLine(const QString& arabicText, const QString& englishText, const QColor& color, QWidget* parent = nullptr);

    struct Frame
    {
        QString text;
        bool scrambling = false;
        bool rightToLeft = true;
        bool operator==(const Frame&) const = default;
    };
    // The colour of the line while its text stands still (a focused field's accent).
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // What the line shows at `t` (0..1) of its cycle.
    Frame frameAt(qreal t);
    // The colour of the line now: green while scrambling, else its own colour.
    QColor colourOf(const Frame& frame) const;
    const Frame& shown() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step(qreal t);

    QString m_arabic;
    QString m_english;
    QColor m_color;
    QRandomGenerator m_random;
    SawtoothLoop* m_cycle;
    SawtoothLoop* m_blink;
    Frame m_shown;
    QString m_cacheKey;
};

} // namespace orvex
