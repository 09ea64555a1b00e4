/*
 * Builds the cards of a sector's repair view as widget trees from plain records such as a
 * diagnosis, a plan, an issue, a job, a scan or a log entry. The public functions get most
 * wording, roles and choices from the sectorview helpers, arrange them with the shared pieces and
 * return a new widget without a parent, which the caller has to place or delete. Label colours and
 * texts are set while building, so new data, language or theme calls for a new card. Taps leave
 * through the callbacks passed in, and a card does not change its own record. NotesList is the
 * exception that keeps state: it remembers whether it is open and rebuilds its content on a
 * toggle.
 */
#include "app/sectors/ui/sector_fix_cards.h"

#include "app/base/bidi_text.h"
#include "app/devices/device_texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/flow_row.h"
#include "app/kit/painters/sector_painters.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/sectors/sector_fix_views.h"
#include "app/sectors/ui/sector_fix_pieces.h"
#include "app/sectors/ui/sector_pieces.h"
#include "app/sectors/ui/sectors_style.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace orvex::sectorui {

namespace sv = sectorview;
using sv::Role;

namespace {

QColor cardRole(Role role)
{
    return roleColor(role);
}

QWidget* hairlineRule()
{
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    // A plain QWidget paints no background by itself; this makes it fill with the Window colour
    // set in the palette below.
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, sectorstyle::hairline());
    rule->setPalette(pal);
    return rule;
}

// A health ring whose arc moves to its value over 350 ms with the cubic ease-out.
class MovingRing final : public QWidget
{
public:
    // The arc starts at the score shown before and the number at the new one. Going from 40 to 70,
    // the arc grows from 0.40 to 0.70 of the ring while the figure and the colour say 70 from the
    // first frame, because they read m_value and the arc reads m_shown. Without an earlier score
    // both start at the value and no animation is made.
    MovingRing(qint64 value, std::optional<qint64> from, int size) : m_value(value), m_shown(from.value_or(value))
    {
        setObjectName(u"sf-health-ring"_s);
        setFixedSize(size, size);
        if (from && *from != value && !reducedMotion()) {
            auto* move = new QVariantAnimation(this);
            move->setDuration(350);
            move->setEasingCurve(QEasingCurve::OutCubic);
            move->setStartValue(double(*from));
            move->setEndValue(double(value));
            connect(move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                m_shown = v.toDouble();
                update();
            });
            // The animation frees itself when it ends; as a child of the ring it also goes if the
            // ring is deleted halfway.
            move->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = sectorstyle::healthColor(m_value);
        ScoreRingPainter ring;
        // m_shown is a real number, so 55 gives 0.55 and not an integer 0. The bound keeps a score
        // outside 0 to 100 from drawing less than nothing or more than a full turn.
        ring.progress = qBound<qreal>(0, m_shown / 100, 1);
        ring.progressColour = colour;
        ring.trackColour = appColors().light ? QColor::fromRgb(0xE4E6EC) : sectorstyle::track();
        ring.strokeWidth = 6;
        ring.paint(p, QSizeF(size()));
        // The figure scales with the ring: 64 px wide gives a size of 20.48.
        p.setFont(appFont(width() * 0.32, 900));
        p.setPen(colour);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_value));
    }

private:
    qint64 m_value;
    qreal m_shown;
};

// The row has no parent yet. Adding it to another layout hands over its ownership, and its widgets
// then get that layout's widget as their parent.
QHBoxLayout* bareRow(int spacing = 8)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// A severity outside the three named here, "ok" included, falls through to the check mark.
Icon severityIcon(const QString& sev)
{
    if (sev == u"critical")
        return Icon::error;
    if (sev == u"warning")
        return Icon::warning;
    if (sev == u"info")
        return Icon::info;
    return Icon::checkCircle;
}

// A card whose band on top and border have the strengths of their own colour.
class BandCard final : public QWidget
{
public:
    // Both strengths are alpha values laid on the same colour, so a card needs one colour for its
    // band and its border. The painting reads the app's card colour afresh, which is why a theme
    // change has to trigger a repaint.
    BandCard(const QColor& colour, qreal borderAlpha, qreal bandAlpha)
        : m_colour(colour), m_borderAlpha(borderAlpha), m_bandAlpha(bandAlpha)
    {
        repaintOnThemeChange(this);
    }
    // Stores the pointer without taking ownership. The band has to be a direct child of the card,
    // because paintEvent() reads its geometry in the card's own coordinates, and it has to live as
    // long as the card does. Until a band is set, the card draws just its fill and outline.
    void setBand(QWidget* band) { m_band = band; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the middle of the 1 px pen on pixel centres, so the border
        // stays sharp and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(box, sectorstyle::kCardRadius, sectorstyle::kCardRadius);
        p.fillPath(outline, appColors().card);
        if (m_band) {
            p.save();
            // The tint is a plain rectangle; clipping it to the outline keeps the card's rounded
            // top corners.
            p.setClipPath(outline);
            // The tint runs from the card's top edge to a little below the band. For a band at y 0
            // with a height of 40, bottom() is 39, so the fill is 47 px high. The band's height
            // comes from its layout, so the tint follows wrapped text without further code.
            p.fillRect(QRectF(0, 0, width(), m_band->geometry().bottom() + 8), style::withAlpha(m_colour, m_bandAlpha));
            p.restore();
        }
        // Drawn last, so that neither the fill nor the tint covers the border.
        p.setPen(QPen(style::withAlpha(m_colour, m_borderAlpha), 1));
        p.drawPath(outline);
    }

private:
    QColor m_colour;
    qreal m_borderAlpha;
    qreal m_bandAlpha;
    QWidget* m_band = nullptr;
};

// Child widgets inherit this direction unless they set their own. A row built on it keeps its
// left-to-right order on an Arabic screen too, as the "old value, arrow, new value" rows of
// issueCard() need.
QWidget* ltrRow()
{
    auto* box = new QWidget;
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

// Passing `owner` as the context ends the connection when that object is destroyed. An empty
// action makes the tap do nothing, where calling an empty std::function would throw. The check
// sees just the outer function: a caller that wraps a callback in a lambda has to make sure the
// inner one is set.
void connectTap(QAbstractButton* button, QObject* owner, std::function<void()> action)
{
    QObject::connect(button, &QAbstractButton::clicked, owner, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace

// Lays out the ring beside the words, then a rule, then a row of figures. `shownScore` is the
// score an earlier header displayed and gives the ring its starting point; pass nullopt when there
// was none. The health colour is computed once and shared by the fill, the border and the word in
// the title. The protocol badge, the status line and the identity line are left out when their
// helper returns nothing, so they leave no gap.
QWidget* healthHeader(const SectorDiagnosis& d, std::optional<qint64> shownScore, const QString& language)
{
    const AppColors& c = appColors();
    const QColor score = sectorstyle::healthColor(d.health);
    auto* card = new Surface;
    card->setObjectName(u"sf-health"_s);
    card->setFill(style::mixColors(c.card, score, 0.09));
    card->setBorder(style::withAlpha(score, 0.30));
    QVBoxLayout* column = cardColumn(card, 14, 10);
    auto* top = bareRow(12);
    top->addWidget(new MovingRing(d.health, shownScore, 64), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    auto* titleRow = bareRow(6);
    // The title is HTML, with the health word in a coloured span, and the word is inserted without
    // escaping, so healthWord() must not return markup characters. The trailing space in both
    // titles is what separates them from the word. The two-argument arg() fills both places in one
    // step, so a percent sign in the word is not taken for a placeholder.
    QLabel* title = text(pick(language, u"صحة السكتر "_s, u"Sector health: "_s)
            + u"<span style='color:%1'>%2</span>"_s.arg(score.name(), sv::healthWord(d.health, language)),
        15, 900, sectorstyle::hint(), language);
    title->setTextFormat(Qt::RichText);
    title->setObjectName(u"sf-health-title"_s);
    titleRow->addWidget(title, 1);
    if (const QString protocol = sv::protocolText(d.iface); !protocol.isEmpty())
        titleRow->addWidget(badge(protocol, sectorstyle::blue(), std::nullopt, true), 0, Qt::AlignVCenter);
    words->addLayout(titleRow);
    if (const auto status = sv::healthStatusLine(d, language)) {
        QLabel* line = text(status->text, 12.5, 700, cardRole(status->role), language);
        line->setObjectName(u"sf-health-status"_s);
        words->addWidget(line);
    }
    if (const QString identity = sv::identityLine(d); !identity.isEmpty()) {
        QLabel* line = figure(identity, 11, 600, sectorstyle::hint(), language);
        line->setObjectName(u"sf-health-identity"_s);
        words->addWidget(line);
    }
    top->addLayout(words, 1);
    column->addLayout(top);
    column->addWidget(hairlineRule());
    auto* figures = bareRow(8);
    // The equal stretch of 1 shares the width between the figures, however many healthFigures()
    // returns.
    for (const sv::StatFigure& f : sv::healthFigures(d, language))
        figures->addWidget(
            valueCell(f.label, f.value, cardRole(f.valueRole), 14, language, f.sub, cardRole(f.subRole)), 1);
    column->addLayout(figures);
    return card;
}

namespace {

class InterfaceChip final : public QAbstractButton
{
public:
    // The selected state is fixed when the chip is made. A new choice needs new chips, which is
    // also what plays the fade again.
    InterfaceChip(const SectorRadioBrief& brief, bool selected) : m_brief(brief), m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(u"sf-iface-"_s + brief.name);
        setAccessibleName(brief.name);
        setFixedHeight(34);
        // The width must match the offsets in paintEvent(): 12 before the icon, 18 for it, 6 of
        // gap and 12 at the end, plus 12 for the dot of an interface that is not running. A label
        // of 60 px gives 108 when running and 120 when not; in the second case the dot covers 102
        // to 109, which leaves 11 px at the end.
        setFixedWidth(
            QFontMetrics(appFont(12, 700)).horizontalAdvance(label()) + 12 + 18 + 6 + 12 + (brief.running ? 0 : 12));
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(160);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_mix = v.toDouble();
            update();
        });
        // The fade runs for a selected chip alone, from 0 to 1 in 160 ms. An unselected chip
        // leaves the animation unstarted; it stays a child and goes with the chip.
        if (selected)
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        else
            m_mix = 0;
    }
    // Gives, for example, "wlan1 · 5180", or the bare name when the frequency is zero or less. The
    // constructor measures this text and paintEvent() draws it, so both have to go through here or
    // the chip's width no longer fits.
    QString label() const
    {
        return m_brief.frequency > 0 ? m_brief.name + u" · "_s + QString::number(m_brief.frequency) : m_brief.name;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Scales the accent in the background and the border. At 0 the chip has the card colour
        // and the hairline border, and a selected chip moves from there to its full tint.
        const qreal t = m_selected ? m_mix : 0;
        p.setBrush(style::mixColors(c.card, style::withAlpha(c.accent, 1), 0.16 * t));
        p.setPen(QPen(style::mixColors(sectorstyle::hairline(), style::withAlpha(c.accent, 0.55), t), 1));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Positions are written as if the chip read from left to right, and visualRect() mirrors
        // them for a right-to-left layout. In a chip 120 px wide, the icon at 12 with a width of
        // 18 lands at 120 - 12 - 18 = 90 in Arabic.
        const auto place = [this](int left, int w) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
        };
        paintIcon(p, place(12, 18), Icon::settingsInputAntenna, m_selected ? c.accent : c.secondaryText, 16);
        p.setFont(appFont(12, 700));
        p.setPen(m_selected ? c.text : c.secondaryText);
        const QString shown = label();
        // The 2 spare pixels keep rounding in the text measure from cutting the last letter. The
        // dot's position below is counted from this width as well.
        const int w = QFontMetrics(p.font()).horizontalAdvance(shown) + 2;
        p.drawText(place(36, w), Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (!m_brief.running) {
            p.setPen(Qt::NoPen);
            p.setBrush(sectorstyle::red());
            const QRect dot = place(36 + w + 4, 7);
            p.drawEllipse(QRectF(dot.x(), height() / 2.0 - 3.5, 7, 7));
        }
    }

private:
    SectorRadioBrief m_brief;
    bool m_selected;
    qreal m_mix = 1;
};

} // namespace

// One row of chips that scrolls sideways without showing scroll bars. A tap just reports the name
// through `pickIface`; the strip does not move the selection itself, so the caller has to build a
// new strip with the new `current`. If no interface has that name, no chip is selected.
QWidget* interfaceStrip(const QList<SectorRadioBrief>& ifaces, const QString& current,
    std::function<void(QString)> pickIface, const QString& /*language*/)
{
    auto* scroller = new QScrollArea;
    scroller->setObjectName(u"sf-ifaces"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the strip grow to the width of the viewport. The stretch at the end of the row then
    // takes the free space and the chips stay together at the start.
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chip's 34 px plus the row's margins of 3 above and 3 below.
    scroller->setFixedHeight(40);
    scroller->setStyleSheet(u"QScrollArea{background:transparent;}"_s);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(6);
    for (const SectorRadioBrief& b : ifaces) {
        auto* chip = new InterfaceChip(b, b.name == current);
        // The name is copied because the click comes long after the loop and the caller's list may
        // be gone by then. `pickIface` is called inside this lambda, past the empty check in
        // connectTap(), so it must be set.
        connectTap(chip, chip, [pickIface, name = b.name] { pickIface(name); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    scroller->setWidget(strip);
    scroller->viewport()->setAutoFillBackground(false);
    return scroller;
}

namespace {

class ProgressLine final : public QWidget
{
public:
    // The fraction is bounded here, so a progress below 0 or above 100 still gives a bar within
    // the widget.
    explicit ProgressLine(qreal fraction) : m_fraction(qBound<qreal>(0, fraction, 1)) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(appColors().accent, 0.15));
        p.drawRoundedRect(rect(), 3, 3);
        // At zero the track is left empty and no filled bar is drawn.
        if (m_fraction <= 0)
            return;
        p.setBrush(appColors().accent);
        // A fraction of 0.35 on a width of 200 fills 70 px. The mirroring makes the bar grow from
        // the right in a right-to-left layout.
        const QRect filled = QStyle::visualRect(
            layoutDirection(), rect(), QRect(0, 0, int(std::round(width() * m_fraction)), height()));
        p.drawRoundedRect(filled, 3, 3);
    }

private:
    qreal m_fraction;
};

} // namespace

// A snapshot of the job: the percentage, the bar and the title do not move by themselves, so the
// panel has to be built again as the job advances. `nowSecs` goes to jobTitle() for its wording,
// and `ubnt` matters for the note about clients, which depends on the job and the kind of device
// together.
QWidget* jobPanel(const SectorFixJob& job, bool ubnt, qint64 nowSecs, const QString& language)
{
    const AppColors& c = appColors();
    auto* card = new Surface(c.accent);
    card->setObjectName(u"sf-job"_s);
    QVBoxLayout* column = cardColumn(card, 12, 8);
    auto* row = bareRow(10);
    auto* spinner = new CircularSpinner(18, 2.2);
    spinner->setColor(c.accent);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    QLabel* title = text(sv::jobTitle(job, nowSecs, language), 13, 800, c.text, language);
    title->setObjectName(u"sf-job-title"_s);
    row->addWidget(title, 1);
    QLabel* percent = plainTextLabel(u"%1%"_s.arg(job.progress), 13, 900, c.accent);
    // Keeps the percent sign after the number on an Arabic screen as well.
    percent->setLayoutDirection(Qt::LeftToRight);
    percent->setObjectName(u"sf-job-progress"_s);
    row->addWidget(percent, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // The progress becomes a real number before the division; in integers 35 / 100 would be 0 and
    // the bar would stay empty until the end.
    column->addWidget(new ProgressLine(qreal(job.progress) / 100));
    if (sv::jobCutsClientsOff(job, ubnt)) {
        QLabel* note = text(sv::jobClientsOffText(language), 12, 600, c.secondaryText, language);
        note->setObjectName(u"sf-job-clients-off"_s);
        column->addWidget(note);
    }
    return card;
}

namespace {

// One numbered step of the plan. The first step gets the filled button and later ones the outlined
// one, so a single action stands out. A step whose kind has no button label is text alone, and the
// sub line, the note and the items are left out when empty.
QWidget* causeStepRow(int number, const SectorPlanStep& step, bool first,
    const std::function<void(SectorPlanStep)>& runStep, const QString& language)
{
    const AppColors& c = appColors();
    auto* box = new QWidget;
    box->setObjectName(u"sf-step-%1"_s.arg(number));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(6);
    auto* row = bareRow(10);
    auto* numberBadge = new QLabel(QString::number(number));
    numberBadge->setFixedSize(24, 24);
    numberBadge->setAlignment(Qt::AlignCenter);
    numberBadge->setFont(appFont(12, 900));
    // HexArgb carries the alpha of 0.15 into the style sheet; a plain name() would drop it and
    // paint a solid accent under accent-coloured digits. The radius of 12 is half of the 24 px
    // square, which makes it a circle.
    numberBadge->setStyleSheet(u"QLabel{color:%1;background:%2;border-radius:12px;}"_s.arg(
        c.accent.name(), style::withAlpha(c.accent, 0.15).name(QColor::HexArgb)));
    row->addWidget(numberBadge, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(text(step.title, 13, 800, c.text, language));
    if (!step.sub.isEmpty())
        words->addWidget(text(step.sub, 12, 500, c.secondaryText, language));
    if (!step.note.isEmpty())
        words->addWidget(text(step.note, 12, 600, sectorstyle::amber(), language));
    row->addLayout(words, 1);
    if (const QString label = sv::stepButtonLabel(step.kind, language); !label.isEmpty()) {
        auto* button = new Button(first ? Button::Kind::filled : Button::Kind::outlined, label, c.accent);
        button->setObjectName(u"sf-step-button"_s);
        // The step is copied into the handler, so a tap still works after the plan that the card
        // was built from is gone. `runStep` is wrapped here and must be set.
        connectTap(button, button, [runStep, step] { runStep(step); });
        row->addWidget(button, 0, Qt::AlignTop);
    }
    column->addLayout(row);
    if (!step.items.isEmpty()) {
        auto* indent = bareRow(0);
        // The badge's 24 px plus the row's spacing of 10, so the items line up with the words of
        // the step and not with its number.
        indent->addSpacing(34);
        indent->addWidget(new DetailItemList(step.items, language), 1);
        column->addLayout(indent);
    }
    return box;
}

} // namespace

// Shows the likely cause on a tinted band with the steps below it. Without a cause the band keeps
// its headline, in smaller and muted type, and drops the confidence badge, the evidence and the
// cause's items. The steps are listed in both cases, in the plan's order and numbered from 1.
// `runStep` is copied into the buttons of the steps that have one.
QWidget* likelyCauseCard(const SectorPlan& plan, std::function<void(SectorPlanStep)> runStep, const QString& language)
{
    const AppColors& c = appColors();
    const QColor accent = roleColor(sv::causeAccent(plan.cause));
    auto* card = new BandCard(accent, 0.35, 0.09);
    card->setObjectName(u"sf-cause"_s);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* band = new QWidget;
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(14, 12, 14, 6);
    bandColumn->setSpacing(6);
    auto* top = bareRow(8);
    auto* mark = new IconLabel(Icon::tipsAndUpdates, 18);
    mark->setColor(accent);
    top->addWidget(mark);
    top->addWidget(text(pick(language, u"ابدأ من هنا"_s, u"Start here"_s), 12, 700, c.secondaryText, language), 1);
    if (plan.cause) {
        QWidget* chip = badge(sv::confidenceText(plan.cause->confidence, language), sectorstyle::blue());
        chip->setObjectName(u"sf-confidence"_s);
        top->addWidget(chip, 0, Qt::AlignVCenter);
    }
    bandColumn->addLayout(top);
    const sv::Headline headline = sv::causeHeadline(plan, language);
    auto* headRow = bareRow(6);
    // The hourglass depends on the headline and not on whether there is a cause, so
    // causeHeadline() alone decides when the card says it is waiting.
    if (headline.waiting) {
        auto* wait = new IconLabel(Icon::hourglassEmpty, 18);
        wait->setColor(c.secondaryText);
        headRow->addWidget(wait, 0, Qt::AlignTop);
    }
    QLabel* head = text(
        headline.text, plan.cause ? 16 : 14, plan.cause ? 900 : 800, plan.cause ? c.text : c.secondaryText, language);
    head->setObjectName(u"sf-cause-headline"_s);
    headRow->addWidget(head, 1);
    bandColumn->addLayout(headRow);
    if (plan.cause) {
        // Shows at most three lines of evidence: a list of 5 gives the first 3, a list of 1 gives
        // 1 and an empty list gives none. The explicit qsizetype makes both arguments of std::min
        // the same type.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, plan.cause->evidence.size()); ++i) {
            QLabel* bullet = text(u"• "_s + plan.cause->evidence[i], 12.5, 500, c.secondaryText, language);
            bullet->setObjectName(u"sf-evidence"_s);
            bandColumn->addWidget(bullet);
        }
        if (!plan.cause->items.isEmpty())
            bandColumn->addWidget(new DetailItemList(plan.cause->items, language));
    }
    column->addWidget(band);
    // The evidence and the cause's items were added inside the band, so the tint covers them too,
    // while the steps below stay on the plain card.
    card->setBand(band);
    column->addSpacing(4);
    for (qsizetype i = 0; i < plan.steps.size(); ++i)
        column->addWidget(causeStepRow(int(i + 1), plan.steps[i], i == 0, runStep, language));
    if (const QString more = sv::moreLine(plan.more, language); !more.isEmpty()) {
        QLabel* line = text(more, 12, 600, sectorstyle::hint(), language);
        line->setObjectName(u"sf-cause-more"_s);
        line->setContentsMargins(14, 4, 14, 4);
        column->addWidget(line);
    }
    return card;
}

// The settling flag picks the hourglass over the verified mark; allClearTexts() gets the same flag
// and returns the role, so the colour, the icon and the words change together.
QWidget* allClearCard(bool settling, const QString& language)
{
    const sv::AllClear clear = sv::allClearTexts(settling, language);
    const QColor colour = roleColor(clear.role);
    auto* card = new Surface(colour);
    card->setObjectName(u"sf-all-clear"_s);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new IconBadge(settling ? Icon::hourglassEmpty : Icon::verified, colour, 40), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(3);
    QLabel* title = text(clear.title, 15, 900, appColors().text, language);
    title->setObjectName(u"sf-all-clear-title"_s);
    words->addWidget(title);
    words->addWidget(text(clear.text, 12.5, 500, appColors().secondaryText, language));
    row->addLayout(words, 1);
    return card;
}

// Puts the title on a tinted band and below it, as far as the issue has them, the last-seen line,
// the detail, the items, the fix and the scan button. `fix` is used just when the issue carries a
// fix, while the scan button appears whenever `scan` is set, so a card can have both. `fixOnly`
// affects the choice of the fix button alone. The card's object name is left unset for the caller,
// as NotesList::toggle() does with the note's id.
QWidget* issueCard(const SectorIssue& issue, qint64 readAt, bool fixOnly, std::function<void()> fix,
    std::function<void()> scan, const QString& language)
{
    const AppColors& c = appColors();
    const QColor colour = roleColor(sv::severityRole(issue.sev));
    auto* card = new BandCard(colour, 0.30, 0.09);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    auto* band = new QWidget;
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 10, 12, 4);
    bandRow->setSpacing(10);
    bandRow->addWidget(new IconBadge(severityIcon(issue.sev), colour, 32), 0, Qt::AlignTop);
    QLabel* title = text(issue.title, 14, 800, c.text, language);
    title->setObjectName(u"sf-issue-title"_s);
    bandRow->addWidget(title, 1);
    // The word is added for a critical issue alone; for other severities the icon and the colour
    // carry the meaning.
    if (issue.sev == u"critical")
        bandRow->addWidget(badge(pick(language, u"حرج"_s, u"Critical"_s), colour), 0, Qt::AlignVCenter);
    column->addWidget(band);
    card->setBand(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 0, 14, 0);
    body->setSpacing(8);
    if (const QString seen = sv::lastSeenLine(issue, readAt, language); !seen.isEmpty()) {
        auto* seenRow = bareRow(6);
        auto* clock = new IconLabel(Icon::schedule, 14);
        clock->setColor(sectorstyle::hint());
        seenRow->addWidget(clock, 0, Qt::AlignTop);
        QLabel* line = text(seen, 11.5, 600, sectorstyle::hint(), language);
        line->setObjectName(u"sf-issue-seen"_s);
        seenRow->addWidget(line, 1);
        body->addLayout(seenRow);
    }
    if (!issue.detail.isEmpty())
        body->addWidget(text(issue.detail, 12.5, 500, c.secondaryText, language));
    if (!issue.items.isEmpty())
        body->addWidget(new DetailItemList(issue.items, language));
    // The preview, the warning about an earlier try and the action row all belong to the fix. An
    // issue with a failedAt time but no fix therefore shows nothing about the try.
    if (issue.fix) {
        auto* preview = new Surface;
        preview->setObjectName(u"sf-issue-preview"_s);
        preview->setFill(style::withAlpha(c.secondaryText, c.light ? 0.04 : 0.08));
        QVBoxLayout* lines = cardColumn(preview, 10, 4);
        lines->addWidget(text(issue.fix->label, 12.5, 800, c.text, language));
        for (const sv::PreviewRow& r : sv::fixPreviewRows(*issue.fix)) {
            // The property, the old value in red, the arrow and the new value in green keep this
            // order in both languages. In a mirrored row the change would read backwards.
            QWidget* line = ltrRow();
            line->setObjectName(u"sf-preview-row"_s);
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(6);
            QLabel* prop = plainTextLabel(r.prop, 11.5, 500, sectorstyle::hint());
            prop->setFont(QFont(u"monospace"_s, 11));
            prop->setMaximumWidth(160);
            // Cuts a long property name with an ellipsis at 160 px, the label's maximum width. The
            // font is set before this line because the text is measured with it; measuring first
            // would use another font's widths and cut at the wrong place.
            prop->setText(QFontMetrics(prop->font()).elidedText(r.prop, Qt::ElideRight, 160));
            h->addWidget(prop);
            h->addWidget(plainTextLabel(r.old, 12, 800, sectorstyle::red()));
            auto* arrow = new IconLabel(Icon::arrowForward, 13);
            arrow->setColor(sectorstyle::hint());
            h->addWidget(arrow);
            h->addWidget(plainTextLabel(r.value, 12, 900, sectorstyle::green()));
            h->addStretch(1);
            lines->addWidget(line);
        }
        body->addWidget(preview);
        if (issue.failedAt > 0) {
            auto* tried = bareRow(6);
            auto* mark = new IconLabel(Icon::history, 15);
            mark->setColor(sectorstyle::amber());
            tried->addWidget(mark, 0, Qt::AlignTop);
            QLabel* line = text(pick(language, u"جُرِّب من قبل ولم يرجع المشتركون، فأُعيد كما كان تلقائياً."_s,
                                    u"Tried before: the clients did not come back, so it was undone by itself."_s),
                12, 600, sectorstyle::amber(), language);
            line->setObjectName(u"sf-issue-tried"_s);
            tried->addWidget(line, 1);
            body->addLayout(tried);
        }
        auto* actions = bareRow(6);
        // Both branches put one stretching element before the button, either the warning text or
        // an empty stretch, so the button stands at the end of the row with or without the
        // warning.
        if (issue.fix->disconnects) {
            auto* mark = new IconLabel(Icon::linkOff, 14);
            mark->setColor(sectorstyle::hint());
            actions->addWidget(mark, 0, Qt::AlignVCenter);
            QLabel* drop = text(pick(language, u"ينقطع المشتركون لحظات"_s, u"Clients drop for a moment"_s), 11.5, 600,
                sectorstyle::hint(), language);
            drop->setObjectName(u"sf-issue-drops"_s);
            actions->addWidget(drop, 1);
        } else {
            actions->addStretch(1);
        }
        // issueButton() makes the choice once; the style, the label and the icon all follow from
        // it. A retry after a failure is the quietest, plain text without the bolt; the button for
        // this issue alone is outlined, and the remaining case is filled.
        const sv::IssueButton which = sv::issueButton(issue, fixOnly);
        const Button::Kind kind = which == sv::IssueButton::tryAnyway ? Button::Kind::text
            : which == sv::IssueButton::fixOnlyThis                   ? Button::Kind::outlined
                                                                      : Button::Kind::filled;
        auto* button = new Button(kind, sv::issueButtonLabel(which, language), c.accent,
            which == sv::IssueButton::tryAnyway ? std::nullopt : std::optional<Icon>(Icon::bolt));
        button->setObjectName(u"sf-issue-fix"_s);
        connectTap(button, button, fix);
        actions->addWidget(button, 0, Qt::AlignVCenter);
        body->addLayout(actions);
    }
    // An empty `scan` means no button here, unlike the fix button, which is shown even if its
    // callback is empty and then does nothing.
    if (scan) {
        auto* button = new Button(Button::Kind::outlined, pick(language, u"افحص الترددات"_s, u"Scan the frequencies"_s),
            c.accent, Icon::radar);
        button->setObjectName(u"sf-issue-scan"_s);
        connectTap(button, button, scan);
        auto* line = bareRow(0);
        line->addStretch(1);
        line->addWidget(button);
        body->addLayout(line);
    }
    column->addLayout(body);
    if (issue.heldAt > 0) {
        // Dims the whole card, its children included, to 70 percent. It changes just the drawing:
        // the buttons can still be pressed. The card takes ownership of the effect, and the
        // property lets other code recognise a held card without looking at its opacity.
        auto* dim = new QGraphicsOpacityEffect(card);
        dim->setOpacity(0.7);
        card->setGraphicsEffect(dim);
        card->setProperty("sfHeld", true);
    }
    return card;
}

namespace {

class NotesHeader final : public QAbstractButton
{
public:
    // `open` picks the arrow and is fixed for the life of the header, which is why NotesList
    // replaces the header on a toggle.
    NotesHeader(const QString& title, bool open) : m_title(title), m_open(open)
    {
        setObjectName(u"sf-notes-header"_s);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(46);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        paintSectorSurface(p, rect());
        const auto place = [this](int left, int w) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
        };
        paintIcon(p, place(12, 20), Icon::info, sectorstyle::blue(), 18);
        p.setFont(appFont(13.5, 800));
        p.setPen(c.text);
        // Leaves 40 px free on both sides. With a width of 300 the title runs from 40 to 260,
        // between the info icon, which ends at 32, and the arrow, which starts at 266.
        // startAlignment() makes the text begin on the reading side.
        p.drawText(place(40, width() - 80), Qt::AlignVCenter | startAlignment(layoutDirection()), m_title);
        paintIcon(p, place(width() - 34, 22), m_open ? Icon::expandLess : Icon::expandMore, c.secondaryText, 20);
    }

private:
    QString m_title;
    bool m_open;
};

} // namespace

// Takes the notes and the callbacks by value and moves them in, so the list can build its cards
// later without the caller's data. It begins closed with just the header, and no card is made
// until it is opened.
NotesList::NotesList(QList<SectorIssue> notes, qint64 readAt, std::function<void(SectorFix)> onFix,
    std::function<void()> onScan, const QString& language, QWidget* parent)
    : QWidget(parent),
      m_notes(std::move(notes)),
      m_readAt(readAt),
      m_onFix(std::move(onFix)),
      m_onScan(std::move(onScan)),
      m_language(language)
{
    setObjectName(u"notes"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    auto* header = new NotesHeader(pick(language, u"ملاحظات (%1)"_s, u"Notes (%1)"_s).arg(m_notes.size()), false);
    connect(header, &QAbstractButton::clicked, this, [this] { toggle(); });
    m_column->addWidget(header);
}

// Flips the state and builds the header and the cards again for it. The header has to stay at
// index 0 of the column, since it is taken out and put back by that position. The cards are made
// at each opening and dropped at each closing, so whatever was opened inside a card is not kept.
void NotesList::toggle()
{
    m_expanded = !m_expanded;
    QLayoutItem* old = m_column->takeAt(0);
    delete old->widget();
    delete old;
    auto* header
        = new NotesHeader(pick(m_language, u"ملاحظات (%1)"_s, u"Notes (%1)"_s).arg(m_notes.size()), m_expanded);
    connect(
        header, &QAbstractButton::clicked, this, [this] { toggle(); }, Qt::QueuedConnection);
    m_column->insertWidget(0, header);
    if (m_cards) {
        // deleteLater() waits for the event loop. Hiding the cards first takes them off the screen
        // and out of the layout's sizing at once, and clearing the pointer keeps the next toggle
        // from touching them again.
        m_cards->hide();
        m_cards->deleteLater();
        m_cards = nullptr;
    }
    if (!m_expanded)
        return;
    m_cards = new QWidget;
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    for (const SectorIssue& note : m_notes) {
        std::function<void()> fix;
        // The fix is copied out of the note, so the handler does not point into m_notes. m_onFix
        // sits inside a lambda that issueCard() sees as set, so it must hold a function when a
        // note has a fix.
        if (note.fix)
            fix = [onFix = m_onFix, f = *note.fix] { onFix(f); };
        std::function<void()> scan;
        // A note gets the scan button when its action is "scan" and m_onScan is set; with either
        // missing the function stays empty and issueCard() leaves the button out.
        if (note.action == u"scan")
            scan = m_onScan;
        QWidget* card = issueCard(note, m_readAt, false, fix, scan, m_language);
        card->setObjectName(u"note-"_s + note.id);
        cards->addWidget(card);
    }
    m_column->addWidget(m_cards);
}

// A client with a severity other than "ok" is flagged: it gets the coloured stripe at the start of
// the row and its notes at the end. For a client that is "ok" the notes are not shown even if the
// list has some. `ubnt` and `airosMajor` are passed on to stationFigures(), which picks the
// figures of the first row.
QWidget* clientRow(const SectorClientItem& item, bool ubnt, qint64 airosMajor, const QString& language)
{
    const AppColors& c = appColors();
    const SectorStation& s = item.station;
    const bool flagged = s.sev != u"ok";
    const QColor colour = roleColor(sv::severityRole(s.sev));
    auto* outer = new Surface;
    // The name carries the severity, for example "sf-client-stripe-warning", so a flagged row can
    // be found by its state.
    outer->setObjectName(flagged ? u"sf-client-stripe-"_s + s.sev : u"sf-client"_s);
    auto* stripeRow = new QHBoxLayout(outer);
    stripeRow->setContentsMargins(1, 1, 1, 1);
    stripeRow->setSpacing(0);
    if (flagged) {
        auto* stripe = new QWidget;
        stripe->setObjectName(u"sf-client-stripe"_s);
        stripe->setFixedWidth(4);
        stripe->setStyleSheet(u"background:%1;border-radius:2px;"_s.arg(colour.name()));
        stripeRow->addWidget(stripe);
    }
    auto* inner = new QWidget;
    QVBoxLayout* column = cardColumn(inner, 12, 8);
    auto* head = bareRow(10);
    head->addWidget(new IconBadge(Icon::router, colour, 34), 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(1);
    QLabel* title = name(sv::stationDisplayName(s), 13.5, 800, c.text, language);
    title->setObjectName(u"sf-client-name"_s);
    title->setMaximumHeight(40);
    who->addWidget(title);
    // A station without a last known IP address is shown by its MAC address.
    QLabel* address = figure(s.lastIp.isEmpty() ? s.mac : s.lastIp, 11, 600, sectorstyle::hint(), language);
    address->setObjectName(u"sf-client-address"_s);
    who->addWidget(address);
    head->addLayout(who, 1);
    column->addLayout(head);
    auto* figures = bareRow(8);
    for (const sv::StatFigure& f : sv::stationFigures(s, ubnt, airosMajor, language))
        figures->addWidget(valueCell(f.label, f.value, roleColor(f.valueRole), 14, language), 1);
    column->addLayout(figures);
    column->addWidget(hairlineRule());
    auto* second = bareRow(8);
    // The stretches of 3, 2 and 3 give the short distance less room than the uptime and the rate.
    // In a row of 256 px, the two gaps of 8 leave 240, shared as 90, 60 and 90 as long as the
    // texts fit.
    second->addWidget(
        valueCell(pick(language, u"مدة الاتصال"_s, u"Uptime"_s), item.uptimeText.isEmpty() ? u"—"_s : item.uptimeText,
            c.text, 12.5, language, {}, {}, item.uptimeText.isEmpty()),
        3);
    second->addWidget(
        valueCell(pick(language, u"المسافة"_s, u"Distance"_s), sv::distanceText(s.distance), c.text, 12.5, language),
        2);
    second->addWidget(valueCell(pick(language, u"الريت"_s, u"Rate"_s), item.rateText, c.text, 12.5, language), 3);
    column->addLayout(second);
    if (flagged)
        for (const QString& note : s.notes) {
            QLabel* line = text(u"• "_s + note, 12, 600, colour, language);
            line->setObjectName(u"sf-client-note"_s);
            column->addWidget(line);
        }
    stripeRow->addWidget(inner, 1);
    return outer;
}

namespace {

// A kind that is not listed gets the neutral history icon, so a new kind of entry still draws a
// mark.
Icon changeIcon(const QString& kind)
{
    if (kind == u"change")
        return Icon::tune;
    if (kind == u"revert")
        return Icon::undo;
    if (kind == u"auto_revert")
        return Icon::restartAlt;
    if (kind == u"scan")
        return Icon::radar;
    if (kind == u"backup")
        return Icon::backup;
    return Icon::history;
}

// The timeline beside an entry: the connector and the entry's dot.
class TimelineMark final : public QWidget
{
public:
    // `first` and `last` tell where the entry stands in the list and decide how far the connector
    // reaches. The mark has a fixed width and grows in height, so the line is as long as the card
    // beside it, whatever its text.
    TimelineMark(Icon icon, const QColor& colour, bool first, bool last)
        : m_icon(icon), m_colour(colour), m_first(first), m_last(last)
    {
        setFixedWidth(30);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal cx = width() / 2.0;
        const qreal cy = 24;
        // An entry that is both first and last stands alone and has no line. In a mark 90 px high,
        // the first entry's line runs from 24 to 90, a middle one's from 0 to 90 and the last
        // one's from 0 to 24, so the timeline begins and ends at a dot.
        if (!(m_first && m_last)) {
            p.setPen(QPen(sectorstyle::hairline(), 2));
            const qreal top = m_first ? cy : 0;
            const qreal bottom = m_last ? cy : height();
            p.drawLine(QPointF(cx, top), QPointF(cx, bottom));
        }
        // The dot is filled with the page's background and drawn after the line, which hides the
        // part of the connector behind the icon.
        p.setBrush(appColors().pageBackground);
        p.setPen(QPen(style::withAlpha(m_colour, 0.7), 1.6));
        p.drawEllipse(QPointF(cx, cy), 12, 12);
        paintIcon(p, QRectF(cx - 10, cy - 10, 20, 20), m_icon, m_colour, 14);
    }

private:
    Icon m_icon;
    QColor m_colour;
    bool m_first;
    bool m_last;
};

} // namespace

// One entry of the change log, with its timeline mark beside a card. Whether it can be undone is
// the caller's decision: the button appears when `undo` is set. The line saying that a later
// change rules this out depends on the entry's own `superseded` flag, so the caller has to keep
// the two in agreement.
QWidget* changeLogRow(
    const ChangeLogItem& item, bool first, bool last, std::function<void()> undo, const QString& language)
{
    const AppColors& c = appColors();
    const SectorChangeEntry& e = item.entry;
    const QColor colour = roleColor(sv::changeEntryRole(e));
    auto* row = new QWidget;
    row->setObjectName(u"sf-change-%1"_s.arg(e.id));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new TimelineMark(changeIcon(e.kind), colour, first, last));
    // The card is tinted for a failed entry alone; the mark beside it takes its colour from
    // changeEntryRole() instead.
    auto* card = new Surface(e.ok ? std::nullopt : std::optional<QColor>(sectorstyle::red()));
    QVBoxLayout* column = cardColumn(card, 12, 6);
    auto* titleRow = bareRow(6);
    QLabel* title = text(e.title, 13, 800, c.text, language);
    title->setObjectName(u"sf-change-title"_s);
    titleRow->addWidget(title, 1);
    if (!e.ok)
        titleRow->addWidget(badge(pick(language, u"فشل"_s, u"Failed"_s), sectorstyle::red()), 0, Qt::AlignTop);
    if (e.revertedAt > 0)
        titleRow->addWidget(badge(pick(language, u"تم التراجع"_s, u"Undone"_s), c.secondaryText), 0, Qt::AlignTop);
    column->addLayout(titleRow);
    // The time and the actor are isolated from the text around them, so a Latin name or digits in
    // an Arabic line do not change the order of the parts.
    QString meta = isolateLtr(item.timeText);
    if (!e.actor.isEmpty())
        meta += u" · "_s + isolatedName(e.actor);
    QLabel* metaLine = text(meta, 11, 600, sectorstyle::hint(), language);
    metaLine->setObjectName(u"sf-change-meta"_s);
    column->addWidget(metaLine);
    // The value lines take precedence: the entry's free detail text is shown just when there are
    // none. The values stand in their own left-to-right box and a fixed-width font, because they
    // read the same way in both languages.
    const QStringList values = sv::changeValueLines(e);
    if (!values.isEmpty()) {
        auto* box = new Surface;
        box->setObjectName(u"sf-change-values"_s);
        box->setLayoutDirection(Qt::LeftToRight);
        QVBoxLayout* lines = cardColumn(box, 8, 2);
        for (const QString& v : values) {
            QLabel* line = wrappedTextLabel(v, 12, 500, c.secondaryText);
            line->setFont(QFont(u"monospace"_s, 11));
            line->setLayoutDirection(Qt::LeftToRight);
            line->setObjectName(u"sf-change-value"_s);
            lines->addWidget(line);
        }
        column->addWidget(box);
    } else if (!e.detail.isEmpty()) {
        QLabel* detail = text(e.detail, 12, 500, c.secondaryText, language);
        detail->setObjectName(u"sf-change-detail"_s);
        if (e.kind == u"backup") {
            detail->setLayoutDirection(Qt::LeftToRight);
            detail->setAlignment(Qt::AlignVCenter | (language == u"ar" ? Qt::AlignLeft : Qt::AlignRight));
        }
        column->addWidget(detail);
    }
    if (const auto note = sv::changeDetailNote(e)) {
        QLabel* line = text(note->text, 12, 700, roleColor(note->role), language);
        line->setObjectName(u"sf-change-note"_s);
        column->addWidget(line);
    }
    if (undo) {
        auto* button = new Button(Button::Kind::text, pick(language, u"تراجع"_s, u"Undo"_s), c.accent, Icon::undo);
        button->setObjectName(u"sf-change-undo"_s);
        connectTap(button, button, undo);
        auto* line = bareRow(0);
        line->addStretch(1);
        line->addWidget(button);
        column->addLayout(line);
    }
    if (e.superseded) {
        QLabel* line = text(pick(language, u"لا يُتراجع عنه: تغيّر بعده"_s, u"Cannot be undone: changed again since"_s),
            11.5, 600, sectorstyle::hint(), language);
        line->setObjectName(u"sf-change-superseded"_s);
        column->addWidget(line);
    }
    h->addWidget(card, 1);
    // These are the margins of the widget, outside the layout's own, which are zero. They leave 10
    // px below the row before the next entry.
    row->setContentsMargins(0, 0, 0, 10);
    return row;
}

// Lists this sector first and then the others on the tower, in the order of the diagnosis.
// towerClashes() is asked once, and its answer sets the red tint, the icon's colour and the
// explanation together, so these three cannot disagree. The rows are coloured one by one by their
// own relation.
QWidget* towerFrequencyCard(const SectorDiagnosis& d, qint64 nowSecs, const QString& language)
{
    const AppColors& c = appColors();
    const bool clash = sv::towerClashes(d);
    auto* card = new Surface(clash ? std::optional<QColor>(sectorstyle::red()) : std::nullopt);
    card->setObjectName(u"sf-tower"_s);
    QVBoxLayout* column = cardColumn(card, 14, 8);
    auto* titleRow = bareRow(8);
    auto* mark = new IconLabel(Icon::cellTower, 18);
    mark->setColor(clash ? sectorstyle::red() : c.secondaryText);
    titleRow->addWidget(mark);
    titleRow->addWidget(text(pick(language, u"ترددات سكاتر البرج نفسه"_s, u"The frequencies on the same tower"_s), 14,
                            800, c.text, language),
        1);
    column->addLayout(titleRow);
    QLabel* explanation = text(sv::towerExplanation(clash, language), 12, 500, c.secondaryText, language);
    explanation->setObjectName(u"sf-tower-explanation"_s);
    column->addWidget(explanation);
    // Shared by this sector and its siblings, so that their columns look alike; `own` changes the
    // weight of the name and the object name. An empty `lastRead` leaves out the second line. The
    // lambda captures by reference and must not outlive this function.
    const auto addRow = [&](const QString& rowName, qint64 freq, const QString& width, const QString& relation,
                            std::optional<qint64> gap, const QString& lastRead, bool own) {
        const sv::Relation rel = sv::towerRelation(relation, gap, language);
        const QColor colour = roleColor(rel.role);
        auto* box = new QWidget;
        box->setObjectName(own ? u"sf-tower-self"_s : u"sf-tower-row"_s);
        auto* rowColumn = new QVBoxLayout(box);
        rowColumn->setContentsMargins(0, 2, 0, 2);
        rowColumn->setSpacing(1);
        auto* line = bareRow(8);
        line->addWidget(new Dot(colour, 8), 0, Qt::AlignVCenter);
        line->addWidget(name(rowName, 12.5, own ? 900 : 700, c.text, language), 1);
        QLabel* freqText = figure(sv::towerFrequencyText(freq, width), 11.5, 600, c.secondaryText, language);
        freqText->setObjectName(u"sf-tower-frequency"_s);
        line->addWidget(freqText);
        if (!rel.badge.isEmpty())
            line->addWidget(badge(rel.badge, colour), 0, Qt::AlignVCenter);
        rowColumn->addLayout(line);
        if (!lastRead.isEmpty()) {
            QLabel* read = text(
                pick(language, u"آخر قراءة "_s, u"Last read "_s) + lastRead, 11, 600, sectorstyle::hint(), language);
            read->setObjectName(u"sf-tower-last-read"_s);
            // The 16 px are the dot's 8 and the row's spacing of 8, so the line starts under the
            // name. Contents margins are not mirrored with the layout direction, which is why the
            // side is chosen by language: right for Arabic, left otherwise.
            read->setContentsMargins(language == u"ar" ? 0 : 16, 0, language == u"ar" ? 16 : 0, 0);
            rowColumn->addWidget(read);
        }
        column->addWidget(box);
    };
    // The diagnosis keeps this sector apart from `tower`, so its row is put together here, with
    // the relation "self", no gap and no reading age.
    addRow(pick(language, u"هذا السكتر"_s, u"This sector"_s), d.iface.frequency, sv::channelWidthText(d.iface),
        u"self"_s, std::nullopt, QString(), true);
    // A sibling without a channel width shows a dash. The age of the reading is worked out for a
    // "stale" relation alone; other siblings pass an empty text, and addRow() then adds no line
    // for it.
    for (const TowerSibling& t : d.tower)
        addRow(t.name, t.frequency, t.width.isEmpty() ? u"—"_s : sv::channelWidthText(t.width), t.relation, t.gap,
            t.relation == u"stale" ? formatTimeAgo(t.readAt, nowSecs, language) : QString(), false);
    return card;
}

// The card works with and without an earlier scan, since the title, the text and the button are
// all chosen from the optional. A stale scan turns the tint and the icon amber and gives its age a
// line of its own. `age` is text made by the caller, so it stands still until the card is built
// again.
QWidget* scanCard(const std::optional<SectorScan>& scan, const QString& age, bool jobFollowed,
    std::function<void()> start, const QString& language)
{
    const AppColors& c = appColors();
    const bool stale = sv::scanIsStale(scan);
    auto* card = new Surface(stale ? std::optional<QColor>(sectorstyle::amber()) : std::nullopt);
    card->setObjectName(u"sf-scan-card"_s);
    QVBoxLayout* column = cardColumn(card, 14, 8);
    auto* head = bareRow(8);
    auto* mark = new IconLabel(stale ? Icon::warning : Icon::radar, 20);
    mark->setColor(stale ? sectorstyle::amber() : sectorstyle::pickTheme(0x0891B2, 0x22D3EE));
    head->addWidget(mark);
    QLabel* title = text(sv::scanCardTitle(scan, language), 14, 800, c.text, language);
    title->setObjectName(u"sf-scan-title"_s);
    head->addWidget(title, 1);
    column->addLayout(head);
    QLabel* description
        = text(sv::scanCardText(scan, age, language), 12.5, 500, stale ? c.text : c.secondaryText, language);
    description->setObjectName(u"sf-scan-text"_s);
    column->addWidget(description);
    if (stale)
        column->addWidget(
            text(pick(language, u"آخر فحص "_s, u"Last scan "_s) + age, 11.5, 600, c.secondaryText, language));
    const auto [kind, label] = sv::scanButton(scan, language);
    auto* button = new Button(kind == sv::ScanButtonKind::filled ? Button::Kind::filled : Button::Kind::outlined, label,
        c.accent, Icon::radar);
    button->setObjectName(u"sf-scan-button"_s);
    // While a job is being followed the button stays visible but cannot be pressed, so a scan is
    // not started from here on top of it.
    button->setEnabled(!jobFollowed);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // `start` is moved because this is its last use; a line added below must not call it.
    connectTap(button, button, std::move(start));
    column->addWidget(button);
    return card;
}

// Turns the outcome of frequencyAdvice() into a card. There are three cases: a suggestion, which
// adds the button for moving; a blocked one, with the problem icon; and neither, with the check
// mark. The text, the warning and the age are each left out when empty.
QWidget* adviceCard(const SectorScan& scan, qint64 current, const QString& age, std::function<void(qint64)> move,
    const QString& language)
{
    const AppColors& c = appColors();
    const sv::Advice a = sv::frequencyAdvice(scan, current, age, language);
    const QColor colour = roleColor(a.role);
    auto* card = new Surface(colour);
    card->setObjectName(u"sf-recommendation"_s);
    QVBoxLayout* column = cardColumn(card, 14, 8);
    auto* head = bareRow(10);
    // The order of the tests matters: a suggestion wins over `blocked` if both are set, which
    // agrees with the button below, as that looks at the suggestion alone.
    head->addWidget(new IconBadge(a.suggestion ? Icon::autoAwesome
            : a.blocked                        ? Icon::reportProblem
                                               : Icon::checkCircle,
        colour, 34));
    QLabel* title = text(a.title, 14.5, 900, c.text, language);
    title->setObjectName(u"sf-advice-title"_s);
    head->addWidget(title, 1);
    column->addLayout(head);
    if (!a.text.isEmpty())
        column->addWidget(text(a.text, 12.5, 500, c.secondaryText, language));
    if (!a.warning.isEmpty()) {
        QLabel* warning = text(a.warning, 12, 700, sectorstyle::amber(), language);
        warning->setObjectName(u"sf-advice-unread"_s);
        column->addWidget(warning);
    }
    if (!a.age.isEmpty())
        column->addWidget(text(a.age, 11.5, 600, sectorstyle::hint(), language));
    if (a.suggestion) {
        auto* button = new Button(Button::Kind::filled, a.moveLabel, sectorstyle::green(), Icon::swapHoriz);
        button->setObjectName(u"sf-advice-move"_s);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Just the frequency is copied, because the advice is a local that ends with this
        // function. `move` is wrapped here and must be set.
        connectTap(button, button, [move, f = a.freq] { move(f); });
        column->addWidget(button);
    }
    return card;
}

// For a scan without a ranking to show: it says either that the present frequency is crowded or
// that nothing else was measured, and currentIsCrowded() decides the colour, the icon and the
// title. The frequencies clear of the tower's sectors follow as chips. When there are none, that
// whole part is dropped, including the line about a sibling that could not be read.
QWidget* currentFrequencyCard(const SectorScan& scan, std::function<void(qint64)> move, const QString& language)
{
    const AppColors& c = appColors();
    const bool crowded = sv::currentIsCrowded(scan);
    const QColor colour = crowded ? sectorstyle::amber() : sectorstyle::blue();
    auto* card = new Surface(colour);
    card->setObjectName(u"sf-current-frequency"_s);
    QVBoxLayout* column = cardColumn(card, 14, 8);
    auto* head = bareRow(10);
    head->addWidget(new IconBadge(crowded ? Icon::warning : Icon::info, colour, 34));
    QLabel* title
        = text(crowded ? pick(language, u"التردد الحالي مزدحم"_s, u"The current frequency is crowded"_s)
                       : pick(language, u"قيس التردد الحالي فقط"_s, u"Only the current frequency was measured"_s),
            14.5, 900, c.text, language);
    title->setObjectName(u"sf-current-title"_s);
    head->addWidget(title, 1);
    column->addLayout(head);
    if (!scan.text.isEmpty())
        column->addWidget(text(scan.text, 12.5, 500, c.secondaryText, language));
    const QList<qint64> free = sv::freeFrequencies(scan);
    if (!free.isEmpty()) {
        column->addWidget(text(
            pick(language, u"بعيدة عن سكاتر البرج:"_s, u"Clear of the tower's sectors:"_s), 12, 700, c.text, language));
        auto* chips = new QWidget;
        auto* flow = new FlowRow(chips, 6);
        // Collected over the whole loop, so the explanation of the red chips appears once below
        // them, and just when there is at least one.
        bool anyFailed = false;
        for (qint64 f : free) {
            const bool failed = sv::frequencyFailed(scan, f);
            anyFailed = anyFailed || failed;
            const QColor tone = failed ? sectorstyle::red() : sectorstyle::blue();
            // A frequency that failed before is marked in red with the undo icon but can still be
            // chosen; the tap does the same as on the other chips.
            auto* chip = new Button(failed ? Button::Kind::outlined : Button::Kind::text, u"%1 MHz"_s.arg(f), tone,
                failed ? Icon::undo : Icon::swapHoriz);
            chip->setObjectName(u"sf-free-%1"_s.arg(f));
            // Keeps the number ahead of "MHz" on an Arabic screen.
            chip->setLayoutDirection(Qt::LeftToRight);
            connectTap(chip, chip, [move, f] { move(f); });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
        if (anyFailed)
            column->addWidget(text(pick(language, u"المعلَّم بالأحمر جُرّب ولم يرجع إليه المشتركون."_s,
                                       u"The ones in red were tried and the subscribers did not come back."_s),
                11.5, 600, c.secondaryText, language));
        if (scan.unreadSibling)
            column->addWidget(text(sv::unreadSiblingLine(language), 12, 700, sectorstyle::amber(), language));
    }
    return card;
}

namespace {

class RankBar final : public QWidget
{
public:
    // The score is kept as given and bounded when painted, so a value outside 0 to 100 draws an
    // empty or a full bar.
    RankBar(qint64 score, const QColor& colour) : m_score(score), m_colour(colour) { setFixedHeight(5); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().light ? QColor::fromRgb(0xE4E6EC) : sectorstyle::track());
        p.drawRoundedRect(rect(), 2.5, 2.5);
        p.setBrush(m_colour);
        // The score is made a real number before the division, as an integer 50 / 100 would be 0.
        // A score of 50 on a width of 200 fills 100 px, counted from the right in a right-to-left
        // layout.
        const QRect filled = QStyle::visualRect(
            layoutDirection(), rect(), QRect(0, 0, int(width() * qBound<qreal>(0, qreal(m_score) / 100, 1)), height()));
        p.drawRoundedRect(filled, 2.5, 2.5);
    }

private:
    qint64 m_score;
    QColor m_colour;
};

class TappableSurface final : public Surface
{
public:
    // With an empty callback the surface keeps the normal cursor and ignores taps, so the same
    // class serves for rows that can be chosen and rows that cannot.
    TappableSurface(std::optional<QColor> tint, std::function<void()> tap) : Surface(tint), m_tap(std::move(tap))
    {
        if (m_tap)
            setCursor(Qt::PointingHandCursor);
    }
    void tap()
    {
        if (m_tap)
            m_tap();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release and inside the surface, so moving the pointer off before
        // letting go cancels it, as with a button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }

private:
    std::function<void()> m_tap;
};

} // namespace

// One frequency of the ranking, with its place, badges, bar and score. The three flags come from
// the caller, which compares the row with the rest of the scan; the row itself knows just its own
// rank. An empty `tap` gives a row that cannot be chosen.
QWidget* rankRow(const FrequencyRank& r, bool isCurrent, bool isCleanest, bool isSuggested, std::function<void()> tap,
    const QString& language)
{
    const AppColors& c = appColors();
    // A row can be both suggested and current, but a card has one tint, so the suggestion wins.
    // rankBadges() still receives all the flags.
    const std::optional<QColor> tint = isSuggested ? std::optional<QColor>(sectorstyle::green())
        : isCurrent                                ? std::optional<QColor>(roleColor(Role::teal))
                                                   : std::nullopt;
    auto* card = new TappableSurface(tint, std::move(tap));
    card->setObjectName(u"sf-rank-%1"_s.arg(r.freq));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    QLabel* rank = plainTextLabel(QString::number(r.rank), 13, 800, sectorstyle::hint());
    // The fixed width makes the frequencies start at the same place in a list whose ranks have one
    // or two digits.
    rank->setFixedWidth(22);
    row->addWidget(rank, 0, Qt::AlignTop);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(5);
    middle->addWidget(figure(u"%1 MHz"_s.arg(r.freq), 14, 800, c.text, language));
    const QList<sv::Badge> badges = sv::rankBadges(r, isCurrent, isCleanest, isSuggested, language);
    if (!badges.isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new FlowRow(chips, 5);
        for (const sv::Badge& b : badges) {
            // A badge with another key stays without an icon; its text and colour have to be
            // enough.
            std::optional<Icon> icon;
            if (b.key == u"suggested")
                icon = Icon::autoAwesome;
            else if (b.key == u"failed")
                icon = Icon::undo;
            else if (b.key == u"clash")
                icon = Icon::cellTower;
            QWidget* chip = badge(b.text, roleColor(b.role), icon);
            chip->setObjectName(u"sf-rank-badge-"_s + b.key);
            flow->addWidget(chip);
        }
        middle->addWidget(chips);
    }
    // The bar and the large number share this colour because they show the same score.
    const QColor scoreColour = sectorstyle::healthColor(r.score);
    middle->addWidget(new RankBar(r.score, scoreColour));
    QLabel* detail = text(sv::rankDetailLine(r, language), 11, 600, sectorstyle::hint(), language);
    detail->setObjectName(u"sf-rank-detail"_s);
    middle->addWidget(detail);
    row->addLayout(middle, 1);
    QLabel* score = plainTextLabel(QString::number(r.score), 20, 900, scoreColour);
    score->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(score, 0, Qt::AlignVCenter);
    return card;
}

namespace {

class SpectrumChart final : public QWidget
{
public:
    // Copies the scan into the structure the painter draws from, so the chart does not depend on
    // the caller's scan after this. `edges` holds the low and then the high end of the current
    // channel. The colours and the font are also taken here, so the chart keeps them until it is
    // built again.
    SpectrumChart(const SectorScan& scan, qint64 current, std::pair<double, double> edges)
    {
        setObjectName(u"sf-spectrum"_s);
        // Set explicitly so that the chart does not inherit a right-to-left direction from an
        // Arabic screen.
        setLayoutDirection(Qt::LeftToRight);
        setFixedHeight(190);
        auto result = std::make_shared<FrequencyScanResult>();
        for (const ScanAccessPoint& ap : scan.aps)
            result->aps.append({ap.lo, ap.hi, int(ap.signal)});
        for (const ChannelUsage& u : scan.usage)
            result->usage.append({int(u.freq), u.use});
        for (const FrequencyRank& r : scan.ranking)
            result->ranking.append({int(r.freq), r.lo, r.hi});
        result->recommendChange = scan.change;
        // A scan without a frequency gives 0 here; whether a change is advised travels separately
        // in recommendChange.
        result->recommendFreq = int(scan.freq.value_or(0));
        m_painter.scan = result;
        m_painter.currentFreq = int(current);
        m_painter.currentLo = edges.first;
        m_painter.currentHi = edges.second;
        m_painter.textFont = appFont(10, 600);
        m_painter.gridColour = appColors().light ? QColor::fromRgb(0xE4E6EC) : sectorstyle::track();
        m_painter.labelColour = sectorstyle::hint();
        m_painter.currentColour = roleColor(Role::teal);
        m_painter.recommendedColour = sectorstyle::green();
        m_painter.useBarColour = roleColor(Role::pink);
        m_painter.weakColour = roleColor(Role::slate);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_painter.paint(p, QSizeF(size()));
    }

private:
    FrequencyScanPainter m_painter;
};

class LegendItem final : public QWidget
{
public:
    LegendItem(const QColor& colour, const QString& label, bool hollow)
        : m_colour(colour), m_label(label), m_hollow(hollow)
    {
        setFixedHeight(18);
        // The text starts at 15, after the 10 px swatch and a gap of 5, and the other 5 px are
        // spare room at the end. paintEvent() relies on these numbers, so they have to change
        // together.
        setFixedWidth(QFontMetrics(appFont(11, 600)).horizontalAdvance(label) + 20);
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A square of 10 px at y 4 in a height of 18, which leaves 4 px above and below.
        // visualRect() moves it to the right edge in a right-to-left layout.
        const QRect swatch = QStyle::visualRect(layoutDirection(), rect(), QRect(0, 4, 10, 10));
        p.setPen(QPen(m_colour, 1));
        p.setBrush(m_hollow ? QColor(Qt::transparent) : style::withAlpha(m_colour, 0.7));
        p.drawRoundedRect(swatch, 2, 2);
        p.setFont(appFont(11, 600));
        p.setPen(appColors().secondaryText);
        p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(15, 0, width() - 15, height())),
            Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QColor m_colour;
    QString m_label;
    bool m_hollow;
};

} // namespace

// Puts the chart above a legend that wraps to further lines when the card is narrow.
// spectrumLegend() derives the entries from the same scan, so the legend follows what the scan
// contains.
QWidget* spectrumMapCard(
    const SectorScan& scan, qint64 current, std::pair<double, double> edges, const QString& language)
{
    auto* card = new Surface;
    card->setObjectName(u"sf-spectrum-card"_s);
    QVBoxLayout* column = cardColumn(card, 12, 10);
    column->addWidget(new SpectrumChart(scan, current, edges));
    auto* legend = new QWidget;
    legend->setObjectName(u"sf-spectrum-legend"_s);
    auto* flow = new FlowRow(legend, 10, true);
    for (const sv::Badge& entry : sv::spectrumLegend(scan, language)) {
        // The bars' red and amber are the light theme's shades in both themes.
        QColor colour = roleColor(entry.role);
        if (entry.key == u"strong")
            colour = QColor::fromRgb(0xEF4444);
        else if (entry.key == u"medium")
            colour = QColor::fromRgb(0xF59E0B);
        // The "self" entry gets a hollow swatch, an outline without a fill, which sets it apart
        // from the filled ones even where the colours are close.
        auto* item = new LegendItem(colour, entry.text, entry.key == u"self");
        item->setObjectName(u"sf-legend-"_s + entry.key);
        flow->addWidget(item);
    }
    column->addWidget(legend);
    return card;
}

} // namespace orvex::sectorui
