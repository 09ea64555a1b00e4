/*
 * Shows a router's routing switches as a column of cards, where a tap on a card flips its group.
 * The state object's changed signal runs render, which throws the group area away and builds a new
 * one from the current view, while the header and the intro stay. A tap goes the other way, into
 * the state's toggle, and the card waits for the next changed to look different. Since cards do
 * not outlive a redraw, m_drawnStates keeps the state each toggle was last drawn in, so the new
 * one can slide from there.
 */
#include "app/agent/ui/agent_pieces.h"
#include "app/agent/ui/agent_tool_pages.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/haptics.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvex {

namespace {

// "off" and any state not named here get the secondary text colour, so an unknown state looks
// neutral. Cards, chips and toggles all take their tone from here.
QColor routingStateColor(const QString& state)
{
    if (state == u"on")
        return QColor(0x22, 0xC5, 0x5E);
    if (state == u"mixed")
        return QColor(0xF5, 0x9E, 0x0B);
    return appColors().secondaryText;
}

// The service's logo: its initials on its colour (the full-bleed one on the accent).
class RoutingLogo final : public QWidget
{
public:
    explicit RoutingLogo(const RoutingSwitchService& service) : m_service(service) { setFixedSize(46, 46); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(m_service.logoBackgroundArgb);
        // A colour of 0 has no alpha, which is what render passes for a key without a listed
        // service; the accent then keeps the initials on a visible tile.
        if (m_service.fullSizeLogo || fill.alpha() == 0)
            fill = appColors().accent;
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        // Skipping empty parts leaves at least one character in each word, so taking the first one
        // below stays in range. "ab-cd" gives "AC"; a key of one word, such as "abcd", gives "AB".
        QStringList words = m_service.key.split(QRegularExpression(u"[-_ ]"_s), Qt::SkipEmptyParts);
        QString initials;
        if (words.size() > 1)
            initials = QString(words[0][0]) + words[1][0];
        else
            initials = m_service.key.left(2);
        // The flag is about the letters, not the fill: a fill with a gray value above 170, such as
        // pure yellow at 215, gets near-black initials, any other white ones.
        const bool dark = qGray(fill.rgb()) > 170;
        p.setPen(dark ? QColor(0x11, 0x11, 0x11) : Qt::white);
        p.setFont(appFont(m_service.fullSizeLogo ? 17 : 15, 900));
        p.drawText(rect(), Qt::AlignCenter, initials.toUpper());
    }

private:
    RoutingSwitchService m_service;
};

// The switch of a group: a track in the state's colour and a knob at the on end unless "off".
// Drawn again on every change, it slides from the state it was last drawn in.
class RoutingToggle final : public QAbstractButton
{
public:
    RoutingToggle(QString state, bool busy, QString before)
        : m_state(std::move(state)), m_before(std::move(before)), m_move(new ValueAnimation(this, 1))
    {
        setFixedSize(52, 30);
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        if (busy) {
            auto* spinner = new CircularSpinner(16, 2, this);
            spinner->move(knobRect(m_state).center().toPoint() - QPoint(8, 8));
        }
        // The animation is created at 1, the finished picture, so an unchanged toggle is drawn at
        // rest. After a change it goes back to 0, and the slide starts from the event loop, once
        // render has put the toggle in its card. If a redraw deletes the toggle first, the timer
        // goes with it.
        if (m_before != m_state) {
            m_move->setValue(0);
            QTimer::singleShot(0, this, [this] { m_move->animateTo(1, 180ms, QEasingCurve(QEasingCurve::OutCubic)); });
        }
    }

protected:
    // "mixed" counts as on here. In a track 52 wide the knob rests at x = 3 or at 52 - 27 = 25,
    // three pixels from the edge either way.
    QRectF knobRect(const QString& state) const
    {
        // Reading order on this right-to-left page: the end is the left.
        const bool on = state != u"off";
        const bool atLeft = layoutDirection() == Qt::RightToLeft ? on : !on;
        return atLeft ? QRectF(3, 3, 24, 24) : QRectF(width() - 27, 3, 24, 24);
    }
    static QColor trackOf(const QString& state)
    {
        return state == u"off" ? style::withAlpha(appColors().secondaryText, 0.35) : routingStateColor(state);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal t = m_move->value();
        const QRectF from = knobRect(m_before);
        const QRectF to = knobRect(m_state);
        // Right to left, a change from off to on runs from x = 25 to 3 and stands at 14 when t is
        // 0.5. Between "on" and "mixed" both places are the same, so only the colour moves.
        const QRectF knob = from.translated((to.left() - from.left()) * t, 0);
        const QColor a = trackOf(m_before);
        const QColor b = trackOf(m_state);
        // Alpha is blended too, because the off track is partly see-through. OutCubic does not
        // overshoot, so the channels stay within the 0 to 1 that fromRgbF accepts.
        const QColor track
            = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), 15, 15);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(knob.translated(0, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(knob);
    }

private:
    QString m_state;
    QString m_before;
    ValueAnimation* m_move;
};

// The panel is returned without a parent; the layout it is added to takes it over, as the panel
// does with the button. An empty text or a null button leaves its row out. The name is both object
// name and style sheet selector, so it must be a valid identifier, and the border stays off the
// labels inside.
QWidget* routingNoticePanel(
    Icon icon, const QColor& color, const QString& title, const QString& text, QPushButton* button, const QString& name)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(u"#%1{background:%2;border:1px solid %3;border-radius:16px;}"_s.arg(name,
        style::withAlpha(color, 0.07).name(QColor::HexArgb), style::withAlpha(color, 0.35).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* glyph = new IconLabel(icon, 34);
    glyph->setColor(color);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* heading = plainTextLabel(title, 15, 800, appColors().text);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    if (!text.isEmpty()) {
        auto* body = wrappedTextLabel(text, 12.5, 500, appColors().secondaryText);
        body->setAlignment(Qt::AlignCenter);
        // The list is right to left in either language, so running text needs the language's own
        // direction, or the full stop of an English sentence would land at its left end.
        body->setLayoutDirection(textDirectionOf(languageCodeOf()));
        column->addWidget(body);
    }
    if (button)
        column->addWidget(button, 0, Qt::AlignHCenter);
    return panel;
}

} // namespace

RoutingSwitchesPage::RoutingSwitchesPage(SessionContext& session, QString routerName, QWidget* parent)
    : PageFrame(translate("rsw_tool_title"), parent), m_state(session), m_routerName(std::move(routerName))
{
    setObjectName(u"routingSwitchesPage"_s);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    list->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(14, 12, 14, 20);
    column->setSpacing(10);

    auto* header = new QWidget;
    header->setObjectName(u"routingHeader"_s);
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setStyleSheet(u"#routingHeader{background:%1;border:1px solid %2;border-radius:16px;}"_s.arg(
        appColors().card.name(QColor::HexArgb), appColors().border.name(QColor::HexArgb)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 12, 12, 12);
    auto* badge = new IconLabel(Icon::hub, 24);
    badge->setColor(agentGreen());
    badge->setFixedSize(44, 44);
    headerRow->addWidget(badge);
    auto* titles = new QVBoxLayout;
    // Titles stand beside their icon or logo, at the right of this right-to-left page in either
    // language.
    const Qt::Alignment beside = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
    auto* heading = plainTextLabel(translate("rsw_tool_title"), 15, 800, appColors().text);
    heading->setAlignment(beside);
    titles->addWidget(heading);
    if (!m_routerName.isEmpty()) {
        auto* name = plainTextLabel(m_routerName, 12, 600, appColors().secondaryText);
        name->setFont(agentMonoFont(12));
        name->setLayoutDirection(Qt::LeftToRight);
        name->setAlignment(beside);
        titles->addWidget(name);
    }
    headerRow->addLayout(titles, 1);
    m_summary = plainTextLabel(QString(), 12, 800, agentGreen());
    m_summary->setObjectName(u"routingSummary"_s);
    headerRow->addWidget(m_summary);
    column->addWidget(header);

    auto* intro = new QWidget;
    intro->setObjectName(u"routingIntro"_s);
    intro->setAttribute(Qt::WA_StyledBackground, true);
    intro->setStyleSheet(u"#routingIntro{background:%1;border-radius:12px;}"_s.arg(
        style::withAlpha(appColors().accent, 0.08).name(QColor::HexArgb)));
    auto* introLayout = new QVBoxLayout(intro);
    introLayout->setContentsMargins(12, 10, 12, 10);
    auto* introLine = agentNoticeLine(Icon::info, translate("rsw_intro"), appColors().accent);
    introLine->setLayoutDirection(textDirectionOf(languageCodeOf()));
    introLayout->addWidget(introLine);
    column->addWidget(intro);

    // The replaceable part has a layout of its own, so a new group area lands between the intro
    // and the stretch however often render runs.
    m_groupsLayout = new QVBoxLayout;
    m_groupsLayout->setSpacing(10);
    column->addLayout(m_groupsLayout);
    column->addStretch(1);
    m_scroll->setWidget(list);
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(m_state.load(false)); });

    connect(&m_state, &RoutingSwitchesState::changed, this, &RoutingSwitchesPage::render);
    connect(&m_state, &RoutingSwitchesState::switched, this,
        [](bool on) { showToast(translate(on ? "rsw_turned_on" : "rsw_turned_off")); });
    render();
}

void RoutingSwitchesPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    // Show events come again whenever the page is hidden and shown; the flag limits this load to
    // the first. Later loads come from a pull or the retry button.
    if (m_started)
        return;
    m_started = true;
    // The zero timer lets the show event finish before the load starts, and drops the load if the
    // page is destroyed in between.
    QTimer::singleShot(0, this, [this] { detach(m_state.load(true)); });
}

void RoutingSwitchesPage::render()
{
    const RoutingSwitchesView& v = m_state.view();
    const AppColors& c = appColors();
    // True exactly when the last branch below draws cards, so the count never stands beside
    // placeholders, an error or the empty notice.
    const bool pill = !v.loading && !v.error && !v.groups.isEmpty();
    m_summary->setVisible(pill);
    m_summary->setText(translate("rsw_summary")
                           .replace(u"{on}"_s, QString::number(m_state.groupsOn()))
                           .replace(u"{all}"_s, QString::number(v.groups.size())));
    m_summary->setStyleSheet(u"color:%1;"_s.arg((m_state.groupsOn() > 0 ? agentGreen() : c.secondaryText).name()));
    // The changed signal may arrive while a card or the retry button in the old area is still
    // handling its click. Deleting the area at once would destroy that button inside its own
    // signal.
    if (m_groupArea)
        m_groupArea->deleteLater();
    m_groupArea = new QWidget;
    auto* column = new QVBoxLayout(m_groupArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Loading is tested first, so it hides an error or groups the view may still hold; an error in
    // turn hides the groups.
    if (v.loading) {
        for (int i = 0; i < 3; ++i) {
            auto* placeholder = new QWidget;
            placeholder->setFixedHeight(72);
            placeholder->setStyleSheet(u"background:%1;border-radius:16px;"_s.arg(c.card.name(QColor::HexArgb)));
            column->addWidget(placeholder);
        }
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new CircularSpinner(16, 2));
        row->addWidget(plainTextLabel(translate("rsw_loading"), 12, 600, c.secondaryText));
        row->addStretch(1);
        column->addLayout(row);
    } else if (v.error) {
        auto* retry = new QPushButton(translate("rsw_retry"));
        retry->setObjectName(u"routingRetry"_s);
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QAbstractButton::clicked, this, [this] { detach(m_state.load(true)); });
        column->addWidget(
            routingNoticePanel(Icon::error, c.error, translate("rsw_err_title"), *v.error, retry, u"routingError"_s));
    } else if (v.groups.isEmpty()) {
        column->addWidget(routingNoticePanel(
            Icon::hub, c.secondaryText, translate("rsw_empty_title"), {}, nullptr, u"routingEmpty"_s));
    } else {
        for (const RoutingSwitchGroup& g : v.groups) {
            const QColor tone = routingStateColor(g.state);
            const bool off = g.state == u"off";
            const bool busy = v.busyKeys.contains(g.key);
            // The whole card is the button. The toggle is a button too and would swallow the
            // click, so it is made transparent to the mouse, as are the logo and the title.
            auto* card = new QPushButton;
            card->setObjectName(u"routingCard-"_s + g.key);
            card->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
            card->setStyleSheet(
                u"QPushButton{background:%1;border:1px solid %2;border-radius:16px;text-align:left;}"_s.arg(
                    off ? c.card.name(QColor::HexArgb) : style::mixColors(c.card, tone, 0.07).name(),
                    off ? c.border.name(QColor::HexArgb) : style::withAlpha(tone, 0.45).name(QColor::HexArgb)));
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(12, 12, 12, 12);
            row->setSpacing(12);
            // Stands in for a key the service list does not have: colour 0 makes the logo use the
            // accent. The loop does not stop at a match, so the last one counts.
            RoutingSwitchService service{g.key, 0, false};
            for (const RoutingSwitchService& s : routingSwitchServices())
                if (s.key == g.key)
                    service = s;
            auto* logo = new RoutingLogo(service);
            logo->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(logo);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(4);
            auto* title = plainTextLabel(translate(u"rsw_"_s + g.key), 14, 800, c.text);
            title->setWordWrap(true);
            title->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
            title->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(title);
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* chip = new AgentChip(translate(u"rsw_state_"_s + g.state), tone);
            chip->setObjectName(u"routingState"_s);
            chip->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(chip);
            if (g.count > 1) {
                auto* rules = plainTextLabel(translate("rsw_rules_count").replace(u"{n}"_s, QString::number(g.count)),
                    11.5, 600, c.secondaryText);
                rules->setObjectName(u"routingRules"_s);
                line->addWidget(rules);
            }
            line->addStretch(1);
            texts->addLayout(line);
            // A group's own error is added to its card, which keeps its state and toggle, whereas
            // the view's error replaces the whole list.
            if (v.groupErrors.contains(g.key)) {
                auto* failure = agentNoticeLine(Icon::error, v.groupErrors.value(g.key), c.error);
                failure->setObjectName(u"routingGroupError"_s);
                failure->setLayoutDirection(textDirectionOf(languageCodeOf()));
                failure->setAttribute(Qt::WA_TransparentForMouseEvents);
                texts->addWidget(failure);
            }
            row->addLayout(texts, 1);
            // The old state must be read before the new one is stored, or the two would always be
            // equal and nothing would slide. Say "off" was drawn and the state is now "on": this
            // toggle slides, and the next redraw finds "on" twice and draws it at rest. A key not
            // drawn before falls back to its current state, so first cards do not move.
            auto* toggle = new RoutingToggle(g.state, busy, m_drawnStates.value(g.key, g.state));
            m_drawnStates.insert(g.key, g.state);
            toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(toggle);
            card->setMinimumHeight(72);
            // The group is captured by copy, since the loop's reference points into the view,
            // which can change before the click. A busy card is not disabled, only given another
            // cursor, so the click asks the view again whether the key is busy; the value from
            // drawing time could be out of date.
            connect(card, &QAbstractButton::clicked, this, [this, g] {
                if (m_state.view().busyKeys.contains(g.key))
                    return;
                playHaptic(HapticKind::lightImpact);
                detach(m_state.toggle(g));
            });
            column->addWidget(card);
        }
    }
    m_groupsLayout->addWidget(m_groupArea);
}

} // namespace orvex
