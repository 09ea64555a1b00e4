#pragma once

#include "app/kit/app_card.h"
#include "app/kit/icons.h"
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

// A choice with a radio mark, a title and an optional subtitle; tinted in the accent while chosen.
// A disabled tile keeps its look but takes no taps.
class NanoChoiceTile final : public QAbstractButton
{
    Q_OBJECT
public:
    NanoChoiceTile(const QString& title, const QString& subtitle, bool selected, QWidget* parent = nullptr);
    bool isSelectedChoice() const { return m_selected; }
    void setSelectedChoice(bool selected);
    QString title() const { return m_titleText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    QString m_titleText;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    IconLabel* m_mark;
};

// A make of the setup sheet, as a pill; filled in the accent while chosen.
class NanoChoiceChip final : public QAbstractButton
{
    Q_OBJECT
public:
    NanoChoiceChip(const QString& label, bool selected, QWidget* parent = nullptr);
    bool isSelectedChoice() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
};

// One address found by the IP search: the address over its status, place and signal.
class FoundNanoRow final : public QAbstractButton
{
    Q_OBJECT
public:
    FoundNanoRow(const NanoIpCandidate& candidate, bool selected, QWidget* parent = nullptr);
    const NanoIpCandidate& candidate() const { return m_candidate; }
    bool isSelectedRow() const { return m_selected; }
    // The line under the address, as shown.
    QString detailText() const;

    static QString statusText(const NanoIpCandidate& c);
    static QString placeText(const NanoIpCandidate& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NanoIpCandidate m_candidate;
    bool m_selected;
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

// Lets the sheet's surface show through a scroll area and its content.
void clearScrollBackground(QScrollArea* scroll);

// The one look of the Nano text fields: hint, fill, rounded frame that takes the accent on focus.
void styleNanoField(QLineEdit* edit, const QString& hint, bool leftToRight);

} // namespace orvex
