/*
 * Lays out a JSON record at two depths: a pressable card with its main fields, and a bottom sheet
 * with its details. RecordView gets its texts from buildRecordCard() and arranges them once, in
 * its constructor; a tap leads through showRecordDetails() to recordDetailsContent(), which reads
 * the same row again through buildRecordDetails(). recordStatusColor() gives the status chip its
 * colour. AffiliateDashboardCard stands apart from that path and takes its figures straight from
 * one affiliate object.
 */
#include "app/earthlink/ui/el_record_view.h"

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/elided_label.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor recordDividerColor()
{
    // The dark theme uses white at 12 percent opacity, so the line takes its shade from whatever
    // lies behind it.
    return appColors().light ? QColor(u"#E2E4EA"_s) : style::withAlpha(Qt::white, 0.12);
}

QColor recordBoxColor()
{
    return QColor(appColors().light ? u"#FAFBFD"_s : u"#272A33"_s);
}

ElidedLabel* recordElided(const QString& text, int lines, qreal size, int weight, const QColor& color)
{
    // Made without a parent; it gets one when the layout it is added to belongs to a widget.
    auto* label = new ElidedLabel(text, lines);
    label->setFont(appFont(size, weight));
    label->setColor(color);
    return label;
}

// A filled rounded box for the objects of a list field.
class RecordBox final : public QWidget
{
public:
    // The fill is looked up at each paint, so a repaint is enough for the box to take on the
    // colours of a new theme.
    explicit RecordBox(QWidget* parent = nullptr) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(recordBoxColor());
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

QWidget* affiliateCell(const std::optional<qint64>& value, const QColor& color, const QString& label)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // A figure the row lacks reads as a dash, while a real 0 reads as 0, so missing data is not
    // mistaken for a count of nothing.
    QLabel* number = plainTextLabel(value ? QString::number(*value) : u"—"_s, 19, 800, color, cell);
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    QLabel* caption = plainTextLabel(label, 11, 500, appColors().secondaryText, cell);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return cell;
}

} // namespace

// The alert tone breaks out to the return at the end, which also serves a value outside the enum.
// There is no default label, so a compiler that warns about unhandled enum values will point here
// when a tone is added.
QColor recordStatusColor(ElRecordTone tone)
{
    switch (tone) {
    case ElRecordTone::red:
        return elBadRed();
    case ElRecordTone::amber:
        return elWarningAmber();
    case ElRecordTone::green:
        return elGoodGreen();
    case ElRecordTone::alert:
        break;
    }
    return alertColor();
}

// Builds the card in up to three parts: the titles with the amount, one line for each extra, and a
// last line with status and date. Empty texts get no widget, so a sparse record makes a shorter
// card without gaps. The row and the card's texts stay in members because the tap needs them after
// construction.
RecordView::RecordView(const JsonObject& row, const ElRecordKeys& keys, QWidget* parent)
    : ElPressableCard({}, parent), m_row(row)
{
    setObjectName(u"recordView"_s);
    const QString lang = languageCodeOf();
    m_card = buildRecordCard(lang, row, keys);
    const AppColors& c = appColors();

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(recordElided(m_card.title, 2, 14, 700, c.text));
    if (!m_card.subtitle.isEmpty())
        titles->addWidget(recordElided(m_card.subtitle, 4, 12, 500, c.secondaryText));
    // The titles take the free width, and the amount keeps its own at the top, level with the
    // first title line even when the titles run to several.
    top->addLayout(titles, 1);
    if (!m_card.amount.isEmpty()) {
        QLabel* amount = plainTextLabel(m_card.amount, 14, 800, elGoodGreen(), this);
        amount->setObjectName(u"recordAmount"_s);
        top->addWidget(amount, 0, Qt::AlignTop);
    }
    contentLayout()->addLayout(top);

    for (const auto& [label, value] : m_card.extras) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        // In Arabic a Latin label ("MAC") still reads right to left, so that its colon and gap fall
        // between it and the value.
        const QString shown = (lang == u"ar"_s ? QString(QChar(0x200F)) : QString()) + label + u": "_s;
        line->addWidget(plainTextLabel(shown, 12, 500, c.secondaryText, this), 0, Qt::AlignTop);
        line->addWidget(recordElided(value, 2, 12, 600, c.text), 1);
        contentLayout()->addLayout(line);
    }

    if (!m_card.status.isEmpty() || !m_card.date.isEmpty()) {
        auto* last = new QHBoxLayout;
        if (!m_card.status.isEmpty()) {
            // The tone is copied into the lambda, so the chip can ask for its colour without
            // reaching back into this card.
            const ElRecordTone tone = m_card.statusTone;
            last->addWidget(new ElTintChip(
                m_card.statusLabel, [tone] { return recordStatusColor(tone); }, this));
        }
        // Stands between chip and date whether or not there is a chip, which keeps the date at the
        // end of the line in both cases.
        last->addStretch(1);
        if (!m_card.date.isEmpty()) {
            QLabel* date = plainTextLabel(isolateNonArabic(m_card.date), 11, 500, c.secondaryText, this);
            date->setObjectName(u"recordDate"_s);
            last->addWidget(date);
        }
        contentLayout()->addLayout(last);
    }

    // The action starts a coroutine and returns at once; detach() lets it run on while the sheet
    // is open.
    setTapAction([this] { detach(showRecordDetails(this, m_row, m_card.title)); });
}

// Builds the body of the sheet: the heading, a label and value line with a divider under it for
// each detail, then the list fields with a box for each of their entries. The widget comes back
// without a parent, so the caller must place it, as showRecordDetails() does by giving it to the
// scroll area.
QWidget* recordDetailsContent(const JsonObject& row, const QString& title)
{
    const QString lang = languageCodeOf();
    const AppColors& c = appColors();
    auto* content = new QWidget;
    content->setObjectName(u"recordDetails"_s);
    content->setLayoutDirection(textDirectionOf(lang));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 0, 18, 22);
    column->setSpacing(0);
    column->addWidget(new SheetHandle(18, 6, content));
    QLabel* heading = wrappedTextLabel(title, 16, 800, c.text, content);
    heading->setContentsMargins(0, 4, 0, 10);
    alignToLanguageStart(heading);
    column->addWidget(heading);

    const ElRecordDetails details = buildRecordDetails(lang, row);
    for (const auto& [label, value] : details.lines) {
        auto* line = new QWidget(content);
        // Within this loop the name row means the layout and hides the JSON parameter, which has
        // been read by then.
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 9, 0, 9);
        row->setSpacing(10);
        QLabel* name = wrappedTextLabel(label, 12.5, 500, c.secondaryText, line);
        // A fixed width makes the values of all lines start at the same place; a longer label
        // wraps inside its 120 pixels.
        name->setFixedWidth(120);
        alignToLanguageStart(name);
        row->addWidget(name, 0, Qt::AlignTop);
        QLabel* shown = wrappedTextLabel(value, 13, 700, c.text, line);
        // Lets the user mark a value with the mouse and copy it.
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        alignToLanguageStart(shown);
        row->addWidget(shown, 1);
        column->addWidget(line);
        auto* divider = new QWidget(content);
        divider->setFixedHeight(1);
        // A plain child widget does not paint its own background unless this is set, and the
        // palette colour below would not show.
        divider->setAutoFillBackground(true);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, recordDividerColor());
        divider->setPalette(palette);
        column->addWidget(divider);
    }
    for (const ElRecordListSection& section : details.lists) {
        QLabel* sectionHeading = elSectionHeading(section.label, content);
        // The heading is added before the boxes are looked at, so a section with no boxes still
        // shows its label.
        column->addWidget(sectionHeading);
        for (const QList<ElRecordLine>& box : section.boxes) {
            auto* frame = new RecordBox(content);
            auto* lines = new QVBoxLayout(frame);
            lines->setContentsMargins(12, 10, 12, 10);
            lines->setSpacing(4);
            for (const auto& [label, value] : box) {
                QLabel* line = wrappedTextLabel(label + u": "_s + value, 12.5, 500, c.text, frame);
                alignToLanguageStart(line);
                lines->addWidget(line);
            }
            column->addWidget(frame);
            column->addSpacing(8);
        }
    }
    column->addStretch(1);
    return content;
}

// Row and title are taken by value because they then live in the coroutine itself: the card that
// was tapped may be rebuilt or deleted while the sheet is open. The context is used only to open
// the sheet, before the wait. The task ends when the showing of the sheet does.
QCoro::Task<void> showRecordDetails(QWidget* context, JsonObject row, QString title)
{
    auto* frame = new BottomSheetFrame(QColor(), 22);
    auto* scroll = makePlainScroll();
    QWidget* content = recordDetailsContent(row, title);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    frame->setContent(scroll, scroll);
    frame->setExtent(SheetExtent{0, 0.4, 0.8});
    auto showing = showModalBottomSheet(context, frame);
    co_await showing;
}

// Reads all it shows from the affiliate while it is being built. The language comes from the
// caller, where RecordView asks for the current one itself.
AffiliateDashboardCard::AffiliateDashboardCard(const JsonObject& affiliate, const QString& lang, QWidget* parent)
    : AppCard(nullptr, parent)
{
    setObjectName(u"affiliateDashboardCard"_s);
    // Any code other than ar gives the English text. The reference to lang is good only during the
    // constructor, so this helper must not be stored.
    const auto pick = [&lang](const QString& ar, const QString& en) { return lang == u"ar"_s ? ar : en; };
    const AppColors& c = appColors();
    setPadding(QMargins(16, 14, 16, 14));
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new IconLabel(Icon::group, 20);
    icon->setColor(elWarningAmber());
    top->addWidget(icon);
    QLabel* name = plainTextLabel(readJsonString(affiliate, {"affiliateName"}), 14.5, 800, c.text);
    top->addWidget(name, 1);
    // The test is on the presence of the number and not on its size, so a balance of 0 is shown
    // and only a missing one is left out.
    if (const std::optional<double> balance = readJsonDouble(affiliate, {"depositBalance"})) {
        QLabel* money = plainTextLabel(formatIqdForLang(lang, *balance), 14, 800, elGoodGreen());
        money->setObjectName(u"affiliateBalance"_s);
        top->addWidget(money);
    }
    contentLayout()->addLayout(top);
    if (const QString hierarchy = readJsonString(affiliate, {"affiliateHierarchy"}); !hierarchy.isEmpty()) {
        QLabel* line = plainTextLabel(isolateNonArabic(hierarchy), 11, 500, c.secondaryText);
        // The trailing side follows the layout direction: right in English, left in Arabic.
        line->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        contentLayout()->addWidget(line);
    }
    auto* cells = new QHBoxLayout;
    cells->setSpacing(6);
    // The four cells have the same stretch, so they share the width alike and a long number in one
    // does not push the others out of step.
    cells->addWidget(
        affiliateCell(readJsonInt(affiliate, {"activeUsers"}), alertColor(), pick(u"الفعّالون"_s, u"Active"_s)), 1);
    cells->addWidget(
        affiliateCell(readJsonInt(affiliate, {"online"}), elGoodGreen(), pick(u"المتصلون"_s, u"Online"_s)), 1);
    cells->addWidget(
        affiliateCell(readJsonInt(affiliate, {"offline"}), elBadRed(), pick(u"غير المتصلين"_s, u"Offline"_s)), 1);
    cells->addWidget(
        affiliateCell(readJsonInt(affiliate, {"testsCredit"}), c.accent, pick(u"رصيد التجارب"_s, u"Test credit"_s)), 1);
    contentLayout()->addSpacing(10);
    contentLayout()->addLayout(cells);
}

} // namespace orvex
