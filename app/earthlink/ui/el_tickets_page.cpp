/*
 * Shows the list of EarthLink support tickets, the view of one ticket and the sheet that picks a
 * status filter. ElPagedList fetches pages through the client source, and its changed signal
 * drives TicketsPage::render, which throws away the cards and builds them again from the loaded
 * rows. The filter is applied only in that render and never reaches the fetch. A card's click
 * handlers hold copies of the ticket's JSON, so the ticket view and the reply and rating sheets
 * work on the data the card was built from. Clicks start detached coroutines, and the page's own
 * ones hold it in a QPointer across a wait, because it may be closed meanwhile.
 */
#include "app/earthlink/ui/el_tickets_page.h"

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/earthlink/ui/el_paged_list_view.h"
#include "app/earthlink/ui/el_pieces.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_openers.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Serves the widgets and helpers outside TicketsPage; the page's own labels go through
// TicketsPage::text, which uses the language stored when the page was built.
QString ticketsText(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

QColor ticketToneColor(TicketTone tone)
{
    // There is no default branch, so a compiler that checks enum switches can point here when a
    // tone is added. The active tone leaves the switch and takes the green below, as would a value
    // outside the enum.
    switch (tone) {
    case TicketTone::muted:
        return appColors().secondaryText;
    case TicketTone::waiting:
        return elWarningAmber();
    case TicketTone::active:
        break;
    }
    return elGoodGreen();
}

// A thin line in the theme's border colour.
class TicketDividerLine final : public QWidget
{
public:
    explicit TicketDividerLine(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        // The colour is read inside paintEvent, so a repaint is all a theme change needs.
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), appColors().border);
    }
};

QWidget* ticketDivider(QWidget* parent)
{
    return new TicketDividerLine(parent);
}

QCoro::Task<ElListPage> ticketsWithoutSession()
{
    throw EarthlinkError(pickByLanguage(u"جلسة إيرثلنك غير متاحة."_s, u"The Earthlink session is not available."_s));
    // Never reached, but the co_return makes this function a coroutine. The error is therefore
    // kept in the task and thrown where the task is awaited, like a failed fetch, rather than
    // straight out of the call.
    co_return ElListPage{};
}

// The status word in its tone: a pill filled at 16 % and bordered at 45 %.
class TicketStatusPill final : public QWidget
{
public:
    // The word is fixed here in the language of the moment, while the tone is worked out from
    // m_status at each paint and so follows the theme.
    TicketStatusPill(const QString& status, QWidget* parent)
        : QWidget(parent), m_status(status), m_word(ticketStatusWord(status, languageCodeOf()))
    {
        setObjectName(u"ticketStatus"_s);
        setFont(appFont(11.5, 800));
        setAccessibleName(m_word);
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // Leaves 11 px at each side of the word and 5 px above and below. The cast drops
        // fractions: a word 40.6 px wide gives a width of 62.
        return {int(fm.horizontalAdvance(m_word)) + 22, int(fm.height()) + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = ticketToneColor(ticketStatusTone(m_status));
        // A 1 px pen is centred on its path, so the half pixel inset puts the border on whole
        // pixels and keeps it inside the widget. In a pill 24 px high the box is 23 px high and
        // the corner radius 11.5, which makes the ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(style::withAlpha(tone, 0.45), 1));
        p.setBrush(style::withAlpha(tone, 0.16));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(tone);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, m_word);
    }

private:
    QString m_status;
    QString m_word;
};

// A line of the ticket view: a small icon and a small grey text.
QWidget* ticketInfoLine(Icon icon, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* mark = new IconLabel(icon, 15, line);
    mark->setColor(appColors().secondaryText);
    // Keeps the icon beside the first line when the text wraps.
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = wrappedTextLabel(text, 12.5, 500, appColors().secondaryText, line);
    alignToLanguageStart(label);
    row->addWidget(label, 1);
    return line;
}

QLabel* selectableText(const QString& text, qreal size, QWidget* parent)
{
    QLabel* label = wrappedTextLabel(text, size, 500, appColors().text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    alignToLanguageStart(label);
    return label;
}

// The list's body: the scroll area, with the "New ticket" button floating at its bottom end.
class TicketsBody final : public QWidget
{
public:
    // Takes both widgets as children, whatever parent they had. The raise keeps the button above
    // the scroll area, which covers the whole body.
    TicketsBody(QScrollArea* scroll, QWidget* button) : m_scroll(scroll), m_button(button)
    {
        scroll->setParent(this);
        button->setParent(this);
        button->raise();
    }

protected:
    // No layout manages the two children, so this is the only place where they get their geometry.
    // The button's rectangle is worked out for left to right and then mirrored by visualRect for
    // Arabic.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_scroll->setGeometry(rect());
        const QSize hint = m_button->sizeHint();
        const QRect logical(width() - hint.width() - 18, height() - hint.height() - 18, hint.width(), hint.height());
        m_button->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
    }

private:
    QScrollArea* m_scroll;
    QWidget* m_button;
};

// A row of the status sheet: the label and, for the current filter, a check mark.
class TicketFilterRow final : public QAbstractButton
{
public:
    // The current mark is fixed for the row's life. A click does not move it, since the sheet
    // closes with the choice and a new sheet is built at the next opening.
    TicketFilterRow(const QString& label, bool current, QWidget* parent) : QAbstractButton(parent), m_current(current)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Hover is read at paint time, which is why enterEvent and leaveEvent must each ask for an
        // update; without them the tint would appear or vanish only at some later repaint.
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(c.text, 0.05));
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        const auto at = [this](QRect r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        p.setFont(appFont(14.5, m_current ? 800 : 600));
        p.setPen(m_current ? c.accent : c.text);
        // The text ends 8 px before the check mark: in a row 300 px wide it runs from 12 to 256
        // and the mark from 264 to 286. The mark's 13 px top offset centres its 22 px in the fixed
        // height of 48. Both are mirrored for right to left.
        p.drawText(at(QRect(12, 0, width() - 56, height())), Qt::AlignLeading | Qt::AlignVCenter, text());
        if (m_current)
            paintIcon(p, at(QRect(width() - 36, 13, 22, 22)), Icon::check, c.accent, 22);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    bool m_current;
};

QString filterLabel(TicketFilter filter)
{
    switch (filter) {
    case TicketFilter::open:
        return ticketsText(u"المفتوحة"_s, u"Open"_s);
    case TicketFilter::closed:
        return ticketsText(u"المغلقة"_s, u"Closed"_s);
    case TicketFilter::all:
        break;
    }
    return ticketsText(u"الكل"_s, u"All"_s);
}

QString portalTicketsAddress()
{
    QString base = deploymentSettings().earthlinkTicketsPortalUrl.trimmed();
    // A non-empty setting gives the same address with or without its closing slash: "base" and
    // "base/" both become "base/Support/Tickets.aspx".
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return base + u"Support/Tickets.aspx"_s;
}

// The card of one ticket in the list: header, up to three lines of its body, and its actions.
ElPressableCard* ticketBodyView(
    TicketClientSource client, const JsonObject& ticket, std::function<void()> open, QWidget* parent)
{
    // The same callback opens the ticket from the card and from the replies button below, so it is
    // passed by copy here and moved only at its last use.
    auto* card = new ElPressableCard(open, parent);
    card->setObjectName(u"ticketCard"_s);
    card->contentLayout()->setSpacing(8);
    card->contentLayout()->addWidget(new TicketHeader(ticket, card));
    if (const QString body = ticketBodyText(ticket); !body.isEmpty()) {
        // Three lines at most, cut with an ellipsis.
        QLabel* text = plainTextLabel(QString(), 13.5, 500, appColors().text, card);
        text->setObjectName(u"ticketBody"_s);
        text->setWordWrap(true);
        const QFontMetricsF fm(text->font());
        const QStringList lines = body.split(u'\n');
        QString shown = lines.mid(0, 3).join(u'\n');
        // Two limits apply: three lines of the source text and 180 characters. Five short lines
        // become the first three with an ellipsis, and a single line of 200 characters becomes its
        // first 180 with one. The trim removes a space or line break that would otherwise stand
        // before the ellipsis.
        if (lines.size() > 3 || shown.size() > 180)
            shown = shown.left(180).trimmed() + u'…';
        text->setText(shown);
        // The cut above counts line breaks and characters, not the lines that wrapping adds in a
        // narrow card, so the height is capped at three lines as well, with 2 px to spare.
        text->setMaximumHeight(int(fm.lineSpacing() * 3 + 2));
        alignToLanguageStart(text);
        card->contentLayout()->addWidget(text);
    }
    card->contentLayout()->addWidget(ticketDivider(card));
    card->contentLayout()->addWidget(new TicketActionsRow(std::move(client), ticket, std::move(open), card));
    return card;
}

} // namespace

// Shared by the list's card and the ticket view, so a change here shows in both. The values are
// read once from the JSON and are not refreshed afterwards.
TicketHeader::TicketHeader(const JsonObject& ticket, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"ticketHeader"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new TicketStatusPill(textOf(member(ticket, "status")), this), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    QLabel* number = plainTextLabel(ticketNumberText(ticket), 14.5, 800, appColors().text, this);
    number->setObjectName(u"ticketNumber"_s);
    QLabel* created = plainTextLabel(textOf(member(ticket, "createDate")), 11.5, 500, appColors().secondaryText, this);
    created->setObjectName(u"ticketCreated"_s);
    for (QLabel* label : {number, created}) {
        // Laid out left to right in either language, standing at the language's start.
        label->setLayoutDirection(Qt::LeftToRight);
        alignToLanguageStart(label);
        column->addWidget(label);
    }
    row->addLayout(column, 1);
}

// Shared by the list's card and the ticket view. The labels are fixed from the JSON given here,
// and the row does nothing with the results of the reply and rating sheets, so a new count or
// rating needs a row built from fresh data.
TicketActionsRow::TicketActionsRow(
    TicketClientSource client, JsonObject ticket, std::function<void()> open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"ticketActions"_s);
    const QString lang = languageCodeOf();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const auto grey = [] { return appColors().secondaryText; };
    auto* replies = new ElTextButton(ticketRepliesLabel(ticketReplyCount(ticket), lang), grey, Icon::chat, this);
    replies->setObjectName(u"ticketReplies"_s);
    // The ticket view passes an empty callback because the ticket is already open there; the
    // button then only shows the count. An empty std::function must not be connected either, as
    // calling it would throw.
    replies->setEnabled(bool(open));
    if (open)
        connect(replies, &QAbstractButton::clicked, this, open);
    row->addWidget(replies);
    m_replies = replies;

    const double rating = ticketRating(ticket);
    // A rating of zero or less counts as not rated and gives the outlined star with the word
    // "Rate"; 4, for example, gives a filled amber star with the number. Both forms open the same
    // sheet.
    ElTextButton* rate = rating > 0
        ? new ElTextButton(
            ticketRatingText(rating), [] { return elWarningAmber(); }, Icon::star, this)
        : new ElTextButton(ticketsText(u"تقييم"_s, u"Rate"_s), grey, Icon::starOutline, this);
    rate->setObjectName(u"ticketRate"_s);
    QPointer<TicketActionsRow> self(this);
    // The client source and the ticket are captured by value, so the handler does not depend on
    // the constructor's arguments, which are gone by the time of a click.
    connect(rate, &QAbstractButton::clicked, this,
        [self, client, ticket] { detach(openRatingSheet(self, client, ticket)); });
    row->addWidget(rate);
    m_rate = rate;
    row->addStretch(1);

    auto* comment = new ElOutlineButton(ticketsText(u"تعليق"_s, u"Comment"_s), grey, std::nullopt, this);
    comment->setObjectName(u"ticketComment"_s);
    connect(comment, &QAbstractButton::clicked, this,
        [self, client, ticket] { detach(openReplySheet(self, client, ticket)); });
    row->addWidget(comment);
    m_comment = comment;
}

// Shows one reply; TicketView stacks one card for each reply it finds in the ticket.
TicketResponseCard::TicketResponseCard(const JsonObject& reply, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"ticketReplyCard"_s);
    repaintOnThemeChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // This widget only reserves the place and carries the icon; the round background behind it is
    // drawn by the card's paintEvent.
    auto* badge = new QWidget(this);
    badge->setFixedSize(40, 40);
    badge->setObjectName(u"replyBadge"_s);
    auto* badgeIcon = new IconLabel(Icon::supportAgent, 22, badge);
    badgeIcon->setColor(appColors().accent);
    // Centres the icon by hand, as 9 + 22 + 9 fills the badge's 40 px.
    badgeIcon->setGeometry(9, 9, 22, 22);
    top->addWidget(badge);
    QLabel* date = plainTextLabel(ticketReplyDate(reply), 11.5, 600, appColors().secondaryText, this);
    date->setObjectName(u"replyDate"_s);
    date->setLayoutDirection(Qt::LeftToRight);
    alignToLanguageStart(date);
    top->addWidget(date, 1);
    column->addLayout(top);
    QLabel* text = selectableText(ticketReplyText(reply), 14, this);
    text->setObjectName(u"replyText"_s);
    column->addWidget(text);
}

// The disc repeats the constructor's numbers: the margins 14 and 12 and the badge size 40. They
// must change together or the disc slips from under the icon. For right to left the disc is
// mirrored as the layout mirrors the badge: in a card 300 px wide its left edge moves from 14 to
// 246.
void TicketResponseCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // The badge's disc behind its icon, at the start side.
    const QRect disc = QStyle::visualRect(layoutDirection(), rect(), QRect(14, 12, 40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c.accent, 0.14));
    p.drawEllipse(disc);
}

// Built entirely from the JSON it is given, with no request of its own. The client source is only
// passed on to the actions row for its sheets.
TicketView::TicketView(TicketClientSource client, JsonObject ticket, QWidget* parent)
    : PageFrame(ticketNumberText(ticket), parent)
{
    setObjectName(u"elTicketView"_s);
    const QString lang = languageCodeOf();
    setLayoutDirection(textDirectionOf(lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    const AppColors& c = appColors();
    auto* scroll = makePlainScroll();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 10, 16, 24);
    column->setSpacing(10);

    // The empty callback leaves this card without an action, since it already shows the opened
    // ticket.
    auto* card = new ElPressableCard({}, content);
    card->setObjectName(u"ticketViewCard"_s);
    card->contentLayout()->setSpacing(10);
    card->contentLayout()->addWidget(new TicketHeader(ticket, card));
    const QString summary = ticketSummaryText(ticket);
    const QString department = textOf(member(ticket, "department")).trimmed();
    if (!summary.isEmpty() || !department.isEmpty()) {
        auto* info = new QWidget(card);
        info->setObjectName(u"ticketInfo"_s);
        auto* lines = new QVBoxLayout(info);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        // U+2066 and U+2069 keep a date left to right inside Arabic text.
        const auto isolated = [](const QString& date) -> QString { return QChar(0x2066) + date + QChar(0x2069); };
        const QString updated = textOf(member(ticket, "lastedUpdate")).trimmed();
        const QString closed = textOf(member(ticket, "closeDate")).trimmed();
        if (!summary.isEmpty())
            lines->addWidget(ticketInfoLine(Icon::label, summary, info));
        if (!department.isEmpty())
            lines->addWidget(ticketInfoLine(Icon::category, department, info));
        if (!updated.isEmpty())
            lines->addWidget(ticketInfoLine(
                Icon::history, ticketsText(u"آخر تحديث"_s, u"Last update"_s) + u": "_s + isolated(updated), info));
        if (!closed.isEmpty())
            lines->addWidget(
                ticketInfoLine(Icon::lock, ticketsText(u"أُغلقت"_s, u"Closed"_s) + u": "_s + isolated(closed), info));
        card->contentLayout()->addWidget(info);
    }
    card->contentLayout()->addWidget(ticketDivider(card));
    const QString body = ticketBodyText(ticket);
    // A dash stands in for an empty body, so the space between the two dividers is not blank. In
    // the list an empty body is left out altogether.
    QLabel* bodyText = selectableText(body.isEmpty() ? u"—"_s : body, 14.5, card);
    bodyText->setObjectName(u"ticketViewBody"_s);
    card->contentLayout()->addWidget(bodyText);
    card->contentLayout()->addWidget(ticketDivider(card));
    // The empty open callback disables the replies button in this row; rating and comment still
    // work.
    card->contentLayout()->addWidget(new TicketActionsRow(client, ticket, {}, card));
    column->addWidget(card);

    const QList<JsonObject> replies = ticketReplies(ticket);
    for (const JsonObject& reply : replies)
        column->addWidget(new TicketResponseCard(reply, content));
    m_replyCards = int(replies.size());
    // The note and its portal button appear only when the ticket's JSON holds no replies, so
    // m_portal is assigned on this path alone.
    if (replies.isEmpty()) {
        auto* note = new ElPressableCard({}, content);
        note->setObjectName(u"portalNote"_s);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        auto* icon = new IconLabel(Icon::info, 22, note);
        icon->setColor(c.accent);
        top->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = wrappedTextLabel(
            ticketsText(u"ردود الدعم على التذكرة لا يرسلها رابط الوكلاء الذي يعمل عليه تطبيقنا. تجدها في بوابة "
                        u"إيرثلنك أو تطبيق إيرثلنك رسيلر."_s,
                u"Support's replies are not sent by the reseller link our app uses. They are on Earthlink's portal or "
                u"in Earthlink Reseller."_s),
            13, 500, c.text, note);
        alignToLanguageStart(text);
        top->addWidget(text, 1);
        note->contentLayout()->addLayout(top);
        auto* portal = new ElTextButton(
            ticketsText(u"عرض الردود في بوابة إيرثلنك"_s, u"See the replies on Earthlink's portal"_s),
            [] { return appColors().alert; }, Icon::openInNew, note);
        portal->setObjectName(u"portalButton"_s);
        QPointer<TicketView> self(this);
        connect(portal, &QAbstractButton::clicked, this, [self] {
            // The address is built at the click, from the deployment settings of that moment.
            detach(confirmAndOpenPage(self,
                u"تفتح صفحة التذاكر في بوابة إدارة إيرثلنك، والردود تحت كل تذكرة. تسجّل الدخول فيها بحساب الوكيل، وقد "
                u"تحتاج البوابة إلى VPN إيرثلنك."_s,
                u"Opens the Tickets page on Earthlink's admin portal; the replies are under each ticket. Sign in there "
                u"with your reseller account; the portal may need Earthlink's VPN."_s,
                Icon::supportAgent, u"ردود التذاكر"_s, u"Ticket replies"_s, portalTicketsAddress()));
        });
        // The alignment keeps the button at its own width at the start side instead of stretching
        // it across the card.
        note->contentLayout()->addWidget(portal, 0, Qt::AlignLeading);
        column->addWidget(note);
        m_portal = portal;
    }
    // Takes up the spare height so that short content stays at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);
}

// Reports the choice through its route's result: each row closes the sheet with the filter as an
// int, and TicketsPage::openTicketSheet turns it back into a TicketFilter. Both ends must agree on
// that type.
TicketStatusSheet::TicketStatusSheet(TicketFilter current, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"ticketStatusSheet"_s);
    setLayoutDirection(textDirectionOf(languageCodeOf()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 20);
    column->setSpacing(2);
    column->addWidget(new SheetHandle(18, 6, this));
    QLabel* title = plainTextLabel(ticketsText(u"حالة التذكرة"_s, u"Ticket status"_s), 17, 800, appColors().text, this);
    alignToLanguageStart(title);
    column->addWidget(title);
    column->addSpacing(6);
    for (const TicketFilter f : {TicketFilter::all, TicketFilter::open, TicketFilter::closed}) {
        auto* row = new TicketFilterRow(filterLabel(f), f == current, this);
        row->setObjectName(u"filter-"_s + QString::number(int(f)));
        // The current filter's row closes the sheet too, with its own value, which leads to a
        // harmless render with the same filter.
        connect(row, &QAbstractButton::clicked, this, [this, f] { closeRoute(this, int(f)); });
        column->addWidget(row);
    }
}

// Builds the page once and leaves the changing parts, the filter chip, total, cards and footer, to
// render(). No request is sent from here; the first one waits for showEvent.
TicketsPage::TicketsPage(
    TicketClientSource client, std::function<QCoro::Task<bool>(QWidget*)> openNewTicket, QWidget* parent)
    : PageFrame(QString(), parent),
      m_client(std::move(client)),
      m_openNewTicket(std::move(openNewTicket)),
      m_lang(languageCodeOf())
{
    setObjectName(u"elTicketsPage"_s);
    setTitle(text(u"التذاكر"_s, u"Tickets"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    // The loader holds its own copy of the client source and asks it again for each page, so a
    // session that ends or is replaced between two pages is noticed. An empty source and a null
    // client both end in the task that fails with the session message.
    m_list = new ElPagedList(
        [source = m_client](qint64 start) -> QCoro::Task<ElListPage> {
            std::shared_ptr<EarthlinkClient> client = source ? source() : nullptr;
            return client ? fetchTickets(std::move(client), start) : ticketsWithoutSession();
        },
        {kTicketPageSize, 300}, this);

    // Made without a parent, like the button further down; TicketsBody takes both as its children.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"ticketsScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // Room at the end, so that the last card clears the floating button.
    column->setContentsMargins(16, 8, 16, 84);
    column->setSpacing(10);
    m_header = new QWidget(content);
    m_header->setObjectName(u"ticketsHeader"_s);
    auto* headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    // renderHeader() finds this row by position. It must stay the header's first item, with the
    // filter button first and the stretch last, because the chip is inserted between them.
    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(6);
    auto* filterButton = new IconButton(Icon::filterList, 22, m_header);
    filterButton->setObjectName(u"ticketFilterButton"_s);
    filterButton->setColor(appColors().secondaryText);
    connect(filterButton, &QAbstractButton::clicked, this, [this] { detach(openTicketSheet()); });
    filterRow->addWidget(filterButton);
    filterRow->addStretch(1);
    headerColumn->addLayout(filterRow);
    m_total = plainTextLabel(QString(), 13, 500, appColors().secondaryText, m_header);
    m_total->setObjectName(u"ticketsTotal"_s);
    // Needed for the bold number that renderHeader() writes. It also means that text put into this
    // label has to be HTML-escaped.
    m_total->setTextFormat(Qt::RichText);
    alignToLanguageStart(m_total);
    headerColumn->addWidget(m_total);
    column->addWidget(m_header);
    m_rows = new QWidget(content);
    m_rowList = new QVBoxLayout(m_rows);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(10);
    column->addWidget(m_rows);
    m_footer = new ElListFooterView(text(u"لا توجد تذاكر."_s, u"No tickets."_s), Icon::receipt, {}, content);
    column->addWidget(m_footer);
    column->addStretch(1);
    m_scroll->setWidget(content);

    m_new = new GradientButton(text(u"تذكرة جديدة"_s, u"New ticket"_s));
    m_new->setObjectName(u"newTicketButton"_s);
    m_new->setIconGlyph(Icon::add);
    m_new->setColors(QList<QColor>{appColors().accent, appColors().accent});
    m_new->setFixedWidth(m_new->sizeHint().width() + 24);
    connect(m_new, &QAbstractButton::clicked, this, [this] { detach(openNewTicketPage()); });
    setBody(new TicketsBody(m_scroll, m_new));

    installPullToRefresh(m_scroll, [this] { refresh(); });
    watchNearEnd(m_scroll, m_list);
    connect(m_list, &ElPagedList::changed, this, &TicketsPage::render);
    // Fills the header and footer before the first load. It must come last, because render() uses
    // the list, the scroll area, the rows' layout and the footer.
    render();
}

// Uses the language stored at construction, so labels rebuilt by later renders match those made
// with the page.
QString TicketsPage::text(const QString& arabic, const QString& english) const
{
    return m_lang == u"ar"_s ? arabic : english;
}

QAbstractButton* TicketsPage::newTicketButton() const
{
    return m_new;
}

// Returns the label's source text, with the bold tags and non-breaking spaces, not the plain words
// on screen.
QString TicketsPage::totalText() const
{
    return m_total->text();
}

// Qt sends a show event each time the page is shown again, for instance after it was hidden. The
// flag, set before the load starts, limits this automatic load to the first one; later loads come
// from pulling, scrolling or a new ticket.
void TicketsPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    m_list->start();
}

void TicketsPage::refresh()
{
    // A pull while a page loads is dropped, as any second load is.
    if (m_list->loading())
        return;
    m_list->start(true);
}

// Sends no request and only hides or shows rows already loaded: with 20 rows loaded, 3 of them
// closed, the closed filter shows 3 cards. Closed tickets on later pages appear once those pages
// are loaded.
void TicketsPage::setFilter(TicketFilter filter)
{
    m_filter = filter;
    render();
}

QCoro::Task<> TicketsPage::openTicketSheet()
{
    auto* frame = new BottomSheetFrame(appColors().card, 22);
    frame->setContent(new TicketStatusSheet(m_filter));
    QPointer<TicketsPage> guard(this);
    auto showing = showModalBottomSheet(this, frame);
    const std::optional<QVariant> chosen = co_await showing;
    // An empty result means no filter was picked, so the present one stays. The guard is checked
    // because the page may have been destroyed while the sheet was open.
    if (!chosen || !guard)
        co_return;
    setFilter(TicketFilter(chosen->toInt()));
}

// Without a callback the button does nothing. Otherwise the list is loaded again only when the new
// ticket was sent.
QCoro::Task<> TicketsPage::openNewTicketPage()
{
    if (!m_openNewTicket)
        co_return;
    QPointer<TicketsPage> guard(this);
    auto opening = m_openNewTicket(this);
    const bool sent = co_await opening;
    // The guard has to be tested before m_list is read, since that member goes away with the page.
    // Nothing touches the page after the reload, so no second test follows.
    if (sent && guard) {
        auto reloading = m_list->load(true);
        co_await reloading;
    }
}

void TicketsPage::renderHeader()
{
    // The filter chip beside the button, in the accent while it narrows the list.
    auto* filterRow = static_cast<QHBoxLayout*>(m_header->layout()->itemAt(0)->layout());
    // At rest the row holds the button and the stretch, two items; with a chip it holds three.
    // Removing index 1 until two remain drops the old chip, and on the first render it removes
    // nothing.
    while (filterRow->count() > 2) {
        QLayoutItem* item = filterRow->takeAt(1);
        if (QWidget* w = item->widget()) {
            // takeAt removes only the layout item and deleteLater waits for the event loop, so
            // without the hide the old chip would stay visible until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool narrowed = m_filter != TicketFilter::all;
    auto* chip = new ElOutlineButton(
        narrowed ? filterLabel(m_filter) : text(u"حالة التذكرة"_s, u"Ticket status"_s),
        [narrowed] { return narrowed ? appColors().accent : appColors().secondaryText; }, std::nullopt, m_header);
    chip->setObjectName(u"ticketFilterChip"_s);
    connect(chip, &QAbstractButton::clicked, this, [this] { detach(openTicketSheet()); });
    filterRow->insertWidget(1, chip);
    // This is the list's own total and the filter does not change it, so it can be larger than the
    // number of cards shown. Until a total is known a dash is shown.
    const std::optional<qint64> total = m_list->total();
    m_total->setText(text(u"عدد التذاكر الكلي"_s, u"Total tickets count"_s).toHtmlEscaped() + u":&nbsp;&nbsp;<b>"_s
        + (total ? QString::number(*total) : u"—"_s) + u"</b>"_s);
}

// Runs after each change of the list and of the filter. All cards are rebuilt rather than matched
// with the old ones, so a card must not hold state that has to outlive a render.
void TicketsPage::render()
{
    renderHeader();
    // Read before the cards go and set again at the end, so that a new page or a change of filter
    // does not throw the reader back to the top. The scroll bar limits the value to its range if
    // the list became shorter.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    while (QLayoutItem* item = m_rowList->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int shown = 0;
    QPointer<TicketsPage> self(this);
    for (const JsonObject& row : m_list->rows()) {
        if (!ticketPassesFilter(row, m_filter))
            continue;
        // Opens the ticket; nothing is read again when it closes.
        const auto open = [self, row] {
            // The handler owns a copy of the row, because the loop's reference points into the
            // list and must not be used after this render. A tap does nothing once the page is
            // gone or while there is no root navigator.
            if (!self)
                return;
            if (AppNavigator* navigator = rootNavigator())
                detach(navigator->push(new TicketView(self->m_client, row)));
        };
        m_rowList->addWidget(ticketBodyView(m_client, row, open, m_rows));
        ++shown;
    }
    m_shown = shown;
    // The footer gets the filtered count beside the list, because the list may hold rows while the
    // filter lets none of them through.
    m_footer->showFooter(*m_list, shown);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace orvex
