#pragma once

#include "app/kit/app_card.h"
#include "app/kit/icons.h"
#include "app/kit/ink_ripple.h"
#include "app/kit/value_animation.h"
#include "app/nano/nano_records.h"
#include "app/nano/nano_screens_api.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class GradientButton;

// Wraps an address, MAC, model or name embedded in an Arabic text so it reads left to right.
QString ltrIsolate(const QString& text);

// The status colours of the Nano screens, light or dark.
namespace nano_colors {
QColor green();
QColor amber();
QColor red();
QColor plainTile();
QColor plainBorder();
} // namespace nano_colors

// A card of the setup sheet: an icon and a title over its content.
class NanoSetupSectionCard final : public AppCard
{
    Q_OBJECT
public:
    NanoSetupSectionCard(const QString& title, Icon icon, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }

private:
    QVBoxLayout* m_body;
};

// A tappable rounded surface of the Nano screens: its chosen look comes and goes over a short
// animation, and a press spreads ink clipped to its shape. A disabled one keeps its look and takes
// no taps.
class NanoTapSurface : public QAbstractButton
{
    Q_OBJECT
public:
    bool isChosen() const { return m_chosen; }
    // 1 in the chosen look, 0 in the plain one, between while changing.
    qreal chosenShare() const { return m_share.value(); }
    bool isChanging() const { return m_share.isRunning(); }
    const InkRipple& ink() const { return m_ink; }
    // Holds a running change and ink at `progress` of their course, as a still frame (previews).
    void holdAt(qreal progress);

protected:
    struct Look
    {
        QColor fill;
        QColor border;
        qreal borderWidth = 1;
    };

    NanoTapSurface(bool chosen, std::chrono::milliseconds change, qreal radius, QWidget* parent);
    // Animated unless the surface is hidden.
    void setChosen(bool chosen);
    virtual Look look(bool chosen) const = 0;
    // The blended look and the ink; a subclass paints its own content over it.
    void paintSurface(QPainter& painter) const;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual void chosenChanged() { }

private:
    bool m_chosen;
    std::chrono::milliseconds m_change;
    qreal m_radius;
    ValueAnimation m_share;
    InkRipple m_ink;
};

// A choice with a radio mark, a title and an optional subtitle; tinted in the accent while chosen.
// The setup sheet's options change look over 160 ms; the login's mode options over 200 ms, framed
// less strongly on the card background.
class NanoChoiceTile final : public NanoTapSurface
{
    Q_OBJECT
public:
    enum class Kind { setupOption, modeOption };

    NanoChoiceTile(const QString& title, const QString& subtitle, bool selected, Kind kind = Kind::setupOption,
        QWidget* parent = nullptr);
    bool isSelectedChoice() const { return isChosen(); }
    void setSelectedChoice(bool selected);
    QString title() const { return m_titleText; }

protected:
    Look look(bool chosen) const override;
    void chosenChanged() override;

private:
    Kind m_kind;
    QString m_titleText;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    IconLabel* m_mark;
};

// A make of the setup sheet, as a pill; filled in the accent while chosen.
class NanoChoiceChip final : public NanoTapSurface
{
    Q_OBJECT
public:
    NanoChoiceChip(const QString& label, bool selected, QWidget* parent = nullptr);
    bool isSelectedChoice() const { return isChosen(); }
    void setSelectedChoice(bool selected) { setChosen(selected); }
    QSize sizeHint() const override;

protected:
    Look look(bool chosen) const override;
    void paintEvent(QPaintEvent* event) override;
};

// One address found by the IP search: the address over its status, place and signal.
class FoundNanoRow final : public NanoTapSurface
{
    Q_OBJECT
public:
    FoundNanoRow(const NanoIpCandidate& candidate, bool selected, QWidget* parent = nullptr);
    const NanoIpCandidate& candidate() const { return m_candidate; }
    bool isSelectedRow() const { return isChosen(); }
    void setSelectedRow(bool selected) { setChosen(selected); }
    // The line under the address, as shown.
    QString detailText() const;

    static QString statusText(const NanoIpCandidate& c);
    static QString placeText(const NanoIpCandidate& c);

protected:
    Look look(bool chosen) const override;
    void chosenChanged() override;

private:
    QColor rowColor() const;

    NanoIpCandidate m_candidate;
    IconLabel* m_icon;
    QLabel* m_detail;
};

// An icon and a text in a box tinted with `color`.
AppCard* nanoNote(Icon icon, const QString& text, const QColor& color);

// The centred ring of a setup that is still loading.
QWidget* nanoSetupLoadingBlock();

// The result of a test of a subscriber's setup.
AppCard* nanoTestResultCard(const NanoReading& reading, const QString& message);

// A sheet's top: the drag handle, the Nano picture or an icon, the title and a subtitle.
QWidget* nanoSheetHeader(const QString& title, const QString& subtitle, QList<QWidget*> trailing = {},
    std::optional<Icon> icon = std::nullopt);

// A filled button in one colour.
GradientButton* nanoFilledButton(const QString& label, const QColor& color, std::optional<Icon> icon = std::nullopt);
// A flat text button.
QPushButton* nanoTextButton(const QString& label, const QColor& color);

// A Nano sheet in its frame: white or the dark tile colour, top corners of 18; the sheet's first
// scroll area lets a pull close it once scrolled to the top. It opens as tall as its content
// (what it scrolls included) up to `top` of the window's height, and a pull moves it up to there.
QWidget* nanoSheetFrame(QWidget* sheet, qreal top);

// Lets the sheet's surface show through a scroll area and its content.
void clearScrollBackground(QScrollArea* scroll);

// The one look of the Nano text fields: hint, fill, rounded frame that takes the accent on focus.
void styleNanoField(QLineEdit* edit, const QString& hint, bool leftToRight);

} // namespace orvex
