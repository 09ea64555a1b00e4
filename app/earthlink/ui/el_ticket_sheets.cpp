/*
 * Takes a support ticket's JSON, shows a sheet to answer or rate it, and reports whether anything
 * was sent. The open functions read the ticket's id, build the sheet and wait for its route; a
 * sheet closes that route with true once its posts have gone through, and a dismissed sheet counts
 * as false. Within a sheet, m_sending, m_error and the loaded criteria are the state, and render()
 * carries them to the widgets, so it has to follow each change. The sheets' coroutines hold a
 * QPointer to their sheet across an await, because the user can dismiss it while a reply is
 * pending.
 */
#include "app/earthlink/ui/el_ticket_sheets.h"

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/ui/el_business_widgets.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/boxed_field.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/sheet_handle.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Only the exact code "ar" selects the Arabic text; any other code gets the English one.
QString sheetText(const QString& lang, const QString& arabic, const QString& english)
{
    return lang == u"ar"_s ? arabic : english;
}

QLabel* sheetTitle(const QString& text, QWidget* parent)
{
    QLabel* title = plainTextLabel(text, 17, 800, appColors().text, parent);
    alignToLanguageStart(title);
    return title;
}

// Starts hidden so that an empty line takes no room in the column; render() shows it when there is
// a message.
QLabel* sheetError(QWidget* parent)
{
    QLabel* error = wrappedTextLabel(QString(), 13, 700, elBadRed(), parent);
    error->setObjectName(u"sheetError"_s);
    alignToLanguageStart(error);
    error->hide();
    return error;
}

// The sheet in a scrolling frame on the card colour, as tall as it needs.
QCoro::Task<std::optional<QVariant>> showTicketSheet(QWidget* context, QWidget* sheet)
{
    auto* frame = new BottomSheetFrame(appColors().card, 22);
    auto* scroll = makePlainScroll();
    sheet->setAutoFillBackground(false);
    // The scroll area takes ownership of the sheet, which the callers create without a parent.
    scroll->setWidget(sheet);
    frame->setContent(scroll, scroll);
    frame->setExtent(SheetExtent{0, 0.4, 0.92});
    auto showing = showModalBottomSheet(context, frame);
    co_return co_await showing;
}

} // namespace

ReplySheet::ReplySheet(TicketClientSource client, qint64 ticket, bool closed, QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_ticket(ticket), m_lang(languageCodeOf())
{
    setObjectName(u"ticketReplySheet"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 22);
    column->setSpacing(10);
    column->addWidget(new SheetHandle(18, 6, this));
    column->addWidget(sheetTitle(
        sheetText(m_lang, u"رد على التذكرة"_s, u"Reply to ticket"_s) + u' ' + QString::number(ticket), this));
    // A closed ticket can still be answered, so this only adds a note. The label's existence is
    // also the flag behind showsClosedNote().
    if (closed) {
        m_closedNote = wrappedTextLabel(sheetText(m_lang, u"التذكرة مغلقة؛ قد يعيد ردّك فتحها لدى الدعم."_s,
                                            u"The ticket is closed; a reply may reopen it."_s),
            12, 600, elWarningAmber(), this);
        m_closedNote->setObjectName(u"closedNote"_s);
        alignToLanguageStart(m_closedNote);
        column->addWidget(m_closedNote);
    }
    m_reply = new BoxedTextField(QString(), std::nullopt, 3, this);
    m_reply->setObjectName(u"replyField"_s);
    m_reply->setHint(sheetText(m_lang, u"اكتب ردّك…"_s, u"Write your reply…"_s));
    column->addWidget(m_reply);
    m_errorLabel = sheetError(this);
    column->addWidget(m_errorLabel);
    m_send = new GradientButton(sheetText(m_lang, u"إرسال"_s, u"Send"_s), this);
    m_send->setObjectName(u"sendReply"_s);
    m_send->setIconGlyph(Icon::send);
    m_send->setColors(QList<QColor>{appColors().accent, appColors().accent});
    // The click does not wait for the coroutine; it reports its outcome through m_error or by
    // closing the route.
    connect(m_send, &QAbstractButton::clicked, this, [this] { detach(addTicketResponse()); });
    column->addWidget(m_send);
    render();
}

QAbstractButton* ReplySheet::sendButton() const
{
    return m_send;
}

bool ReplySheet::showsClosedNote() const
{
    return m_closedNote != nullptr;
}

void ReplySheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come again, for example when a minimised window returns, and must not pull
    // the focus back to the field.
    if (m_focused)
        return;
    m_focused = true;
    // Focused once it is on screen, so that the keyboard comes up with the sheet.
    QTimer::singleShot(0, m_reply, [field = QPointer<QWidget>(m_reply->editor())] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void ReplySheet::render()
{
    m_reply->setEnabled(!m_sending);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_send->setBusy(m_sending);
}

// A blank text, a missing client or a reply already on its way ends this without a message. On
// failure the field keeps its text, so the user can send it again.
QCoro::Task<> ReplySheet::addTicketResponse()
{
    if (m_sending)
        co_return;
    const QString text = m_reply->text().trimmed();
    if (text.isEmpty())
        co_return;
    const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    // Set before the first suspension, so a second click during the request returns at the top and
    // the reply is not posted twice.
    m_sending = true;
    m_error.clear();
    render();
    QPointer<ReplySheet> guard(this);
    try {
        auto sending = postTicketResponse(client, m_ticket, text);
        co_await sending;
        // m_sending stays true here, which keeps the form locked while the sheet goes away.
        if (guard)
            closeRoute(this, true);
        co_return;
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_error = e.message;
    }
    m_sending = false;
    render();
}

// Builds the frame of the form only. The star rows need the criteria from the server, so m_rows
// stays empty until load() fills it, and the given rating is kept as the starting value for the
// stars.
RatingSheet::RatingSheet(TicketClientSource client, qint64 ticket, double rating, QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_ticket(ticket), m_rating(rating), m_lang(languageCodeOf())
{
    setObjectName(u"ticketRatingSheet"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 22);
    column->setSpacing(10);
    column->addWidget(new SheetHandle(18, 6, this));
    column->addWidget(
        sheetTitle(sheetText(m_lang, u"تقييم التذكرة"_s, u"Rate the ticket"_s) + u' ' + QString::number(ticket), this));
    m_spinner = new CircularSpinner(26, 2.6, this);
    m_spinner->setColor(elWarningAmber());
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_rows = new QWidget(this);
    m_rowList = new QVBoxLayout(m_rows);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(6);
    column->addWidget(m_rows);
    m_comment = new BoxedTextField(QString(), std::nullopt, 2, this);
    m_comment->setObjectName(u"ratingComment"_s);
    m_comment->setHint(sheetText(m_lang, u"تعليق (اختياري)"_s, u"Comment (optional)"_s));
    column->addWidget(m_comment);
    m_errorLabel = sheetError(this);
    column->addWidget(m_errorLabel);
    m_send = new GradientButton(sheetText(m_lang, u"إرسال التقييم"_s, u"Send the rating"_s), this);
    m_send->setObjectName(u"sendRating"_s);
    m_send->setColors(QList<QColor>{elWarningAmber(), elWarningAmber()});
    connect(m_send, &QAbstractButton::clicked, this, [this] { detach(rateTicket()); });
    column->addWidget(m_send);
    render();
}

QAbstractButton* RatingSheet::sendButton() const
{
    return m_send;
}

void RatingSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loadAsked)
        return;
    // Set before the request starts, so that a later show event does not load the criteria again
    // and append a second set of star rows.
    m_loadAsked = true;
    detach(load());
}

QCoro::Task<> RatingSheet::load()
{
    const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    QPointer<RatingSheet> guard(this);
    QList<RateCriterion> criteria;
    QString failure;
    if (!client) {
        failure = sheetText(m_lang, u"جلسة إيرثلنك غير متاحة."_s, u"The Earthlink session is not available."_s);
    } else {
        try {
            auto reading = fetchTicketRates(client);
            criteria = rateCriteriaOf(co_await reading);
        } catch (const EarthlinkError& e) {
            failure = e.message;
        } catch (const std::exception&) {
            failure = sheetText(m_lang, u"تعذّر تحميل معايير التقييم."_s, u"Could not load the rating criteria."_s);
        }
    }
    if (!guard)
        co_return;
    if (!failure.isEmpty()) {
        // An empty list differs from no list: no value means still loading, and an empty one means
        // loading has ended with nothing to rate. Storing it stops the spinner, and the error
        // label tells why.
        m_criteria = QList<RateCriterion>();
        m_error = failure;
    } else {
        m_criteria = criteria;
        // Each criterion starts from the ticket's one rating. The entries made here are also what
        // rateTicket() checks, so each criterion needs one before sending.
        for (const RateCriterion& c : criteria)
            m_stars[c.id] = initialStars(m_rating);
    }
    buildCriteria();
    render();
}

void RatingSheet::chooseStars(qint64 criterion, qint64 j)
{
    if (m_sending)
        return;
    // The choice is kept per criterion id, so a click in one row leaves the others alone. Choosing
    // 3 in a row of 1 to 5 fills stars 1, 2 and 3 and leaves 4 and 5 as outlines.
    m_stars[criterion] = j;
    refreshStars();
}

// Appends rows without removing earlier ones, so it may run only once per sheet; load() calls it
// after settling m_criteria.
void RatingSheet::buildCriteria()
{
    if (!m_criteria)
        return;
    const AppColors& c = appColors();
    for (const RateCriterion& criterion : *m_criteria) {
        if (!criterion.name.isEmpty()) {
            QLabel* name = plainTextLabel(criterion.name, 13, 800, c.secondaryText, m_rows);
            alignToLanguageStart(name);
            m_rowList->addWidget(name);
        }
        auto* row = new QWidget(m_rows);
        row->setObjectName(u"stars-"_s + QString::number(criterion.id));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        line->addStretch(1);
        // Both ends are included: min 1 and max 5 give five stars. A max below min gives an empty
        // row.
        for (qint64 j = criterion.min; j <= criterion.max; ++j) {
            auto* star = new IconButton(Icon::starOutline, 30, row);
            star->setObjectName(u"star-"_s + QString::number(criterion.id) + u'-' + QString::number(j));
            star->setDiameter(38);
            star->setColor(elWarningAmber());
            // The id and j are captured by value, because the click comes long after the loop
            // variables are gone.
            connect(star, &QAbstractButton::clicked, this, [this, id = criterion.id, j] { chooseStars(id, j); });
            line->addWidget(star);
            m_starButtons.append({criterion.id, j, star});
        }
        line->addStretch(1);
        m_rowList->addWidget(row);
    }
    refreshStars();
}

// Updates both the fill and the lock of the stars. render() does not touch them, so a change of
// m_sending needs this call as well.
void RatingSheet::refreshStars()
{
    for (const StarButton& b : m_starButtons) {
        b.button->setIcon(m_stars.value(b.criterion, 0) >= b.stars ? Icon::star : Icon::starOutline);
        b.button->setEnabled(!m_sending);
    }
}

void RatingSheet::render()
{
    m_spinner->setVisible(!m_criteria);
    m_comment->setEnabled(!m_sending);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_send->setBusy(m_sending);
    // Follows loading alone, so a click can still arrive during sending; the m_sending test in
    // rateTicket() turns it away.
    m_send->setEnabled(m_criteria.has_value());
}

// Posts one rating per criterion, one after another, each with the same comment. The first error
// ends the loop and is shown; another click then starts from the first criterion again.
QCoro::Task<> RatingSheet::rateTicket()
{
    if (m_sending || !m_criteria)
        co_return;
    // Anything below 1 counts as not chosen: with stars 5 and 0 for two criteria, nothing is sent
    // and the user is asked to choose.
    const bool unset = std::any_of(m_stars.cbegin(), m_stars.cend(), [](qint64 n) { return n < 1; });
    if (m_criteria->isEmpty() || unset) {
        m_error = sheetText(m_lang, u"اختر عدد النجوم."_s, u"Choose the stars."_s);
        render();
        co_return;
    }
    const std::shared_ptr<EarthlinkClient> client = m_client ? m_client() : nullptr;
    if (!client)
        co_return;
    m_sending = true;
    m_error.clear();
    refreshStars();
    render();
    // The loop spans several awaits, so it works on copies taken at the click: all posts carry the
    // comment and stars as they were then.
    const QList<RateCriterion> criteria = *m_criteria;
    const QHash<qint64, qint64> stars = m_stars;
    const QString comment = m_comment->text().trimmed();
    QPointer<RatingSheet> guard(this);
    try {
        for (const RateCriterion& criterion : criteria) {
            auto sending = postTicketRating(client, m_ticket, comment, criterion.id, stars.value(criterion.id, 0));
            co_await sending;
            // Once the sheet is gone, the remaining criteria are not posted.
            if (!guard)
                co_return;
        }
        closeRoute(this, true);
        co_return;
    } catch (const EarthlinkError& e) {
        if (!guard)
            co_return;
        m_error = e.message;
    }
    // Cleared before refreshStars(), which reads it to enable the stars again.
    m_sending = false;
    refreshStars();
    render();
}

QCoro::Task<bool> openReplySheet(QWidget* context, TicketClientSource client, JsonObject ticket)
{
    const std::optional<qint64> number = readJsonInt(ticket, {"id"});
    // Without a readable id there is nothing to address the reply to, so no sheet opens and the
    // caller gets false.
    if (!number)
        co_return false;
    // The page that opened the sheet may be closed before the sheet is; the toast is then left
    // out, but the result is still returned.
    QPointer<QWidget> guard(context);
    const QString lang = languageCodeOf();
    auto showing = showTicketSheet(context, new ReplySheet(std::move(client), *number, isTicketClosed(ticket)));
    const std::optional<QVariant> result = co_await showing;
    // Dismissing the sheet gives no true value, so only the closeRoute() call after a successful
    // post counts as sent.
    const bool sent = result && result->toBool();
    if (sent && guard)
        showToast(sheetText(lang, u"أُرسل ردّك على التذكرة"_s, u"Your reply was sent"_s));
    co_return sent;
}

QCoro::Task<bool> openRatingSheet(QWidget* context, TicketClientSource client, JsonObject ticket)
{
    const std::optional<qint64> number = readJsonInt(ticket, {"id"});
    if (!number)
        co_return false;
    const QString lang = languageCodeOf();
    // Checked before the sheet is built, so a ticket that cannot be rated yet gives an info toast
    // and no request for the criteria.
    if (!ticketCanRate(ticket)) {
        showToast(
            sheetText(lang, u"لا يمكن تقييم هذه التذكرة الآن؛ تُقيَّم بعد حلّها."_s, u"This ticket cannot be rated yet."_s),
            ToastType::info);
        co_return false;
    }
    QPointer<QWidget> guard(context);
    auto showing = showTicketSheet(context, new RatingSheet(std::move(client), *number, ticketRating(ticket)));
    const std::optional<QVariant> result = co_await showing;
    const bool sent = result && result->toBool();
    if (sent && guard)
        showToast(sheetText(lang, u"شكراً، أُرسل تقييمك"_s, u"Thanks, your rating was sent"_s));
    co_return sent;
}

} // namespace orvex
