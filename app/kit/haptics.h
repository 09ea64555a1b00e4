#pragma once

#include <QObject>

#include <array>

namespace orvex {

enum class HapticKind { lightImpact, mediumImpact, heavyImpact, selectionClick, vibrate };

// Haptic feedback. The desktop has none, so playing one only counts it and emits `played`, which
// lets tests observe what a phone would have felt.
class Haptics final : public QObject
{
    Q_OBJECT
public:
    static Haptics& instance();

    void play(HapticKind kind);
    int count(HapticKind kind) const { return m_counts[size_t(kind)]; }
    int total() const;
    void resetCounts();

signals:
    void played(orvex::HapticKind kind);

private:
    Haptics() = default;
    std::array<int, 5> m_counts{};
};

inline void playHaptic(HapticKind kind)
{
    Haptics::instance().play(kind);
}

} // namespace orvex
