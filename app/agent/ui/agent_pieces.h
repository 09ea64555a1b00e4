#pragma once

#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;

class QLineEdit;
class QVBoxLayout;

namespace orvex {

class BoxedTextField;
class GradientButton;

// The agent tools' danger red and the badges' green and amber.
QColor agentDangerRed();
QColor agentGreen();
QColor agentAmber();
QFont agentMonoFont(qreal pixelSize, int weight = 600);

// The frame of every agent tool sheet: a header row (the icon in a small square of the accent, the
// title in bold) over the body, which scrolls when the sheet is short.
class ToolSheetScaffold final : public QWidget
{
    Q_OBJECT
public:
    ToolSheetScaffold(
        const QString& title, Icon icon, std::optional<QColor> accent, QWidget* body, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    QAbstractScrollArea* scrollArea() const { return m_scroll; }
    QColor accent() const { return m_accent; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }

private:
    QWidget* m_body;
    QColor m_accent;
    QWidget* m_header;
    QScrollArea* m_scroll;
};

// The full-width action of a tool sheet, 48 high, filled with its colour; off while the tools
// screen is busy.
GradientButton* toolSheetButton(const QString& label, Icon icon, const QColor& color);

// An outlined field with a floating label; an obscured one shows "•" for each character.
BoxedTextField* toolTextField(const QString& label, const QString& text = {}, bool obscured = false);

// A full-width card chosen among others: a radio mark, an optional icon, the title in bold and an
// optional description; the chosen one is bordered in the brand colour and lightly tinted.
class ToolOptionCard final : public QAbstractButton
{
    Q_OBJECT
public:
    ToolOptionCard(std::optional<Icon> icon, QString title, QString description = {}, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Icon> m_icon;
    QString m_title;
    QString m_description;
};

// A translucent dark layer with a centred spinner that takes every touch of what it covers.
class AgentBusyLayer final : public QWidget
{
    Q_OBJECT
public:
    explicit AgentBusyLayer(QWidget* covered, qreal alpha = 0.35);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_covered;
    qreal m_alpha;
};

// Shows a tool sheet (curved top corners, the safe area, up to the whole height); completes when
// it closes, with what it closed with.
QCoro::Task<std::optional<QVariant>> showToolSheet(
    QWidget* context, QWidget* content, std::optional<SheetExtent> extent = std::nullopt);

// A small pill with a text in a colour on a tint of it.
class AgentChip final : public QWidget
{
    Q_OBJECT
public:
    AgentChip(QString text, QColor color, std::optional<Icon> icon = std::nullopt, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setColor(const QColor& color);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    std::optional<Icon> m_icon;
};

// A line of text after an icon, in a colour: the info and warning lines of the tools.
QWidget* agentNoticeLine(Icon icon, const QString& text, const QColor& color, QWidget* parent = nullptr);

} // namespace orvex
