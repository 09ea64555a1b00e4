/*
 * Shows one support ticket as a chat: a scrolling column of cards and bubbles above a composer
 * that stays in place. The model holds the ticket and the replies, and its signals drive the view:
 * changed rebuilds the whole column, composerChanged refreshes the existing composer widgets, and
 * scrollToBottom starts an animated scroll. Input goes the other way, from the reply field and the
 * two buttons into the model. The constructor connects the signals and draws both parts once
 * before it calls start() on the model, so a signal sent by start() finds every widget ready.
 */
#include "app/support/ui/support_chat_screen.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/directional_icons.h"
#include "app/kit/easing.h"
#include "app/kit/layout_reset.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/status_indicators.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"
#include "app/support/ui/new_ticket_sheet.h"
#include "app/support/ui/support_pieces.h"

#include "app/kit/text_area.h"
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr int kReplyLimit = 3000;
// The widest a bubble may get, as a share of the window and not of the column. In a window 390
// wide, 390 * 0.82 = 319.8 is cut to 319.
constexpr qreal kBubbleShare = 0.82;

// The colour of a message's side: the accent for the staff's, green for the manager's.
QColor supportSideColor(bool staff)
{
    // The choice depends on who wrote the message, not on who looks at it, so both views give the
    // same message the same colour.
    return staff ? appColors().accent : appColors().success;
}

// A rounded box in a side's colour whose bottom corner on its own side is the small one.
class SupportBubbleFrame final : public QWidget
{
public:
    // smallAtEnd is true for the viewer's own messages, which stand at the end side of the column.
    SupportBubbleFrame(QColor colour, bool smallAtEnd, QWidget* parent = nullptr)
        : QWidget(parent), m_colour(colour), m_smallAtEnd(smallAtEnd)
    {
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so the path is drawn half a pixel inside the
        // widget; on the bare edge the outer half of the border would be cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The small corner stands at the end side for mine, the start side for the other's.
        const bool smallRight = m_smallAtEnd == (layoutDirection() == Qt::LeftToRight);
        const qreal big = 14;
        // With m_smallAtEnd true, left-to-right text compares true == true and the right corner
        // gets 4, the left one 14. In right-to-left text true == false puts the 4 on the left,
        // which is the end side there.
        const qreal bottomLeft = smallRight ? big : 4;
        const qreal bottomRight = smallRight ? 4 : big;
        QPainterPath path;
        // The outline runs clockwise from the top left. Each quadTo bends towards the true corner
        // of the rectangle, and the last one ends at the starting point, so the path closes by
        // itself. It is built by hand because drawRoundedRect has one radius for all four corners.
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + big));
        path.lineTo(r.right(), r.bottom() - bottomRight);
        path.quadTo(r.bottomRight(), QPointF(r.right() - bottomRight, r.bottom()));
        path.lineTo(r.left() + bottomLeft, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottomLeft));
        path.lineTo(r.left(), r.top() + big);
        path.quadTo(r.topLeft(), QPointF(r.left() + big, r.top()));
        p.setPen(QPen(style::withAlpha(m_colour, 0.30), 1));
        p.setBrush(style::withAlpha(m_colour, 0.09));
        p.drawPath(path);
    }

private:
    QColor m_colour;
    bool m_smallAtEnd;
};

// The square send button: a send arrow that follows the text direction, or a small ring while
// sending.
class SupportSendButton final : public QAbstractButton
{
public:
    explicit SupportSendButton(QWidget* parent = nullptr)
        : QAbstractButton(parent), m_spinner(new CircularSpinner(18, 2.2, this))
    {
        setObjectName(u"supportSend"_s);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(46, 46);
        m_spinner->setColor(Qt::white);
        // The ring is 18 wide in a button of 46, so (46 - 18) / 2 = 14 centres it. A change of the
        // fixed size must change this offset and the arrow's 12 in paintEvent too.
        m_spinner->setGeometry(14, 14, 18, 18);
        m_spinner->hide();
        repaintOnThemeChange(this);
    }
    // Busy shows the ring and disables the button together, so a second click while sending does
    // nothing.
    void setBusy(bool busy)
    {
        m_spinner->setVisible(busy);
        setEnabled(!busy);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A busy button is disabled as well, so the ring is checked too: it keeps the full accent
        // behind it, and the half-strength fill is left for a button disabled without being busy.
        p.setBrush(style::withAlpha(appColors().accent, isEnabled() || m_spinner->isVisible() ? 1.0 : 0.5));
        p.drawRoundedRect(QRectF(rect()), 13, 13);
        if (m_spinner->isVisible())
            return;
        paintIconInDirection(p, QRectF(12, 12, 22, 22), Icon::send, Qt::white, 22, layoutDirection());
    }

private:
    CircularSpinner* m_spinner;
};

// A multi-line reply field that grows from one line to four.
void growWithLines(TextArea* edit)
{
    // Counts lines as laid out, wrapped ones included, and fixes the height from them. With a line
    // spacing of 20, two lines give 2 * 20 + 22 = 62; six are held at four, which gives 102, and
    // the field scrolls. An empty field keeps the height of one line.
    const auto fit = [edit] {
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        const int laidOut = edit->visualLineCount();
        const int lines = std::clamp(laidOut, 1, 4);
        edit->setFixedHeight(lines * lineHeight + 22);
        // Past four lines the field scrolls; below them it shows no bar.
        edit->setVerticalScrollBarPolicy(laidOut > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    };
    // The edit is the context object, so the connection ends with it and the captured pointer is
    // not used after that.
    QObject::connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, edit, fit);
    // The signal comes only with a later change of size, so the first height is set here.
    fit();
}

} // namespace

// client and ticketId are moved into the model, so the body must not read the parameters. The
// widgets made here have no parent yet; the layouts below take them in. The members left null are
// set in the body before the first rebuildList and refreshComposer, which use them.
SupportChatScreen::SupportChatScreen(SupportClient client, QString ticketId, bool staffView, QWidget* parent)
    : PageFrame(translate("support_ticket_title"), parent),
      m_model(std::move(client), std::move(ticketId), staffView),
      m_scroll(new QScrollArea),
      m_column(nullptr),
      m_composer(new QWidget),
      m_sendError(nullptr),
      m_reply(new TextArea),
      m_send(nullptr),
      m_close(new QPushButton),
      m_scrolling(nullptr)
{
    setObjectName(u"supportChat"_s);
    const AppColors& c = appColors();
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    m_scroll->setObjectName(u"supportMessages"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(14, 10, 14, 14);
    m_column->setSpacing(10);
    m_scroll->setWidget(inner);
    bodyColumn->addWidget(m_scroll, 1);
    m_scrolling = new ValueAnimation(m_scroll, 0);
    // The animated value reaches the screen only through the scroll bar, which does its own
    // repainting.
    m_scrolling->setRepaintsOwner(false);
    connect(m_scrolling, &ValueAnimation::valueChanged, this,
        [this](qreal v) { m_scroll->verticalScrollBar()->setValue(int(std::lround(v))); });
    // The callbacks below hold this guarded pointer instead of a bare one, so a call that comes
    // after the screen is gone does nothing.
    QPointer<SupportChatScreen> self(this);
    installPullToRefresh(m_scroll, [self] {
        if (self && self->m_model.thread())
            detach(self->m_model.loadTicket());
    });

    // The composer stays while the list is built again, so that what is typed is kept.
    m_composer->setObjectName(u"supportComposer"_s);
    auto* composer = new QVBoxLayout(m_composer);
    composer->setContentsMargins(12, 8, 12, 12);
    composer->setSpacing(8);
    m_sendError = wrappedTextLabel(QString(), 12, 700, c.error);
    m_sendError->setObjectName(u"supportSendError"_s);
    composer->addWidget(m_sendError);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_reply->setObjectName(u"supportReply"_s);
    m_reply->setPlaceholderText(translate("support_reply_hint"));
    m_reply->setFont(appFont(14, 500));
    // Tab moves the focus on to the send button instead of typing a tab character into the reply.
    m_reply->setTabChangesFocus(true);
    // HexArgb keeps the alpha of the fill and the border; the plain name() used for the text
    // writes the colour without it.
    m_reply->setStyleSheet(
        u"QTextEdit{background:%1;border:1px solid %2;border-radius:14px;padding:4px 8px;color:%3}"_s.arg(
            c.inputFill.name(QColor::HexArgb), c.border.name(QColor::HexArgb), c.text.name()));
    limitPlainText(m_reply, kReplyLimit);
    growWithLines(m_reply);
    // The model gets the whole text after each edit. refreshComposer reads it back through
    // replyText() to choose the close button's label.
    connect(m_reply, &QTextEdit::textChanged, this, [this] { m_model.onReplyChanged(m_reply->toPlainText()); });
    row->addWidget(m_reply, 1, Qt::AlignBottom);
    auto* send = new SupportSendButton;
    m_send = send;
    connect(send, &QAbstractButton::clicked, this, [self] {
        if (self)
            detach(self->m_model.send(false));
    });
    row->addWidget(send, 0, Qt::AlignBottom);
    composer->addLayout(row);
    m_close->setObjectName(u"supportCloseTicket"_s);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFont(appFont(13.5, 800));
    m_close->setMinimumHeight(44);
    m_close->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:1.4px solid %1;border-radius:13px;padding:8px}"
        "QPushButton:disabled{color:%2;border-color:%2}"_s.arg(
            c.success.name(), style::withAlpha(c.success, 0.45).name(QColor::HexArgb)));
    // Both buttons go through the same send(); true asks for the ticket to be closed as well, with
    // or without a typed reply.
    connect(m_close, &QPushButton::clicked, this, [self] {
        if (self)
            detach(self->m_model.send(true));
    });
    composer->addWidget(m_close);
    bodyColumn->addWidget(m_composer);
    setBody(body);

    connect(&m_model, &SupportChatModel::changed, this, &SupportChatScreen::rebuildList);
    connect(&m_model, &SupportChatModel::composerChanged, this, &SupportChatScreen::refreshComposer);
    connect(&m_model, &SupportChatModel::scrollToBottom, this, [self] {
        // After the next frame, once the list is laid out.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->scrollToEnd();
        });
    });
    connect(&m_model, &SupportChatModel::replyCleared, this, [this] {
        // The blocker silences only the field's own signals, so textChanged does not report the
        // clearing back to the model. The document's layout is another object and still signals
        // its new size, so the field shrinks back to one line.
        QSignalBlocker quiet(m_reply);
        m_reply->clear();
    });
    connect(&m_model, &SupportChatModel::toast, this, [](const QString& text) { showToast(text, ToastType::success); });
    rebuildList();
    refreshComposer();
    m_model.start();
}

void SupportChatScreen::scrollToEnd()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The animation is first set to where the bar stands now. The reader may have scrolled by hand
    // since the last run, and without this the list would jump back to that run's end before
    // moving.
    m_scrolling->setValue(bar->value());
    m_scrolling->animateTo(bar->maximum(), std::chrono::milliseconds(300), easingCurve(Curve::easeOut));
}

// Shows one of three states: loading, a failed load, or the ticket with its replies. Loading is
// tested first, so a thread already held is not shown while isLoading() is true.
void SupportChatScreen::rebuildList()
{
    // The first build, called by the constructor, is counted too.
    ++m_listBuilds;
    // Everything in the column is thrown away, which works because no member points at a widget
    // inside it. Anything that must live through a rebuild belongs outside, as the composer does.
    discardLayoutItems(m_column);
    const AppColors& c = appColors();
    const std::optional<SupportTicketThread>& thread = m_model.thread();
    setTitle(thread && !thread->ticket.subject.isEmpty() ? thread->ticket.subject : translate("support_ticket_title"));
    if (m_model.isLoading()) {
        auto* spinner = new CircularSpinner(30, 3);
        spinner->setObjectName(u"supportChatLoading"_s);
        spinner->setColor(c.accent);
        m_column->addStretch(1);
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    // From here on the code relies on a thread being there; ticketCard() reads it without a test
    // of its own.
    if (!thread) {
        QLabel* error = wrappedTextLabel(m_model.loadError(), 14, 600, c.secondaryText);
        error->setObjectName(u"supportChatError"_s);
        error->setAlignment(Qt::AlignCenter);
        m_column->addStretch(1);
        m_column->addWidget(error);
        m_column->addStretch(1);
        return;
    }
    m_column->addWidget(ticketCard());
    if (m_model.status() == u"resolved") {
        auto* banner = new QWidget;
        banner->setObjectName(u"supportResolved"_s);
        // A plain QWidget does not reliably paint a style sheet's background without this
        // attribute. The rule names the banner's object name so that the icon and the label inside
        // do not take on its border and fill.
        banner->setAttribute(Qt::WA_StyledBackground);
        banner->setStyleSheet(u"#supportResolved{background:%1;border:1px solid %2;border-radius:12px}"_s.arg(
            style::withAlpha(c.success, 0.12).name(QColor::HexArgb),
            style::withAlpha(c.success, 0.4).name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(banner);
        line->setContentsMargins(12, 10, 12, 10);
        auto* icon = new IconLabel(Icon::checkCircle, 20);
        icon->setColor(c.success);
        line->addWidget(icon, 0, Qt::AlignTop);
        line->addWidget(wrappedTextLabel(translate(m_model.staffView() ? "support_resolved_banner_super"
                                                                       : "support_resolved_banner"),
                            12.5, 700, c.success),
            1);
        m_column->addWidget(banner);
    }
    for (const SupportReply& reply : m_model.replies()) {
        auto* line = new QHBoxLayout;
        QWidget* b = bubble(reply);
        // The stretch takes the free width: before the bubble it pushes the viewer's own to the
        // end side, after it it keeps the other's at the start. The row mirrors in right-to-left
        // text, in step with the bubble's small corner.
        if (m_model.isMine(reply))
            line->addStretch(1);
        line->addWidget(b);
        if (!m_model.isMine(reply))
            line->addStretch(1);
        m_column->addLayout(line);
    }
    if (m_model.otherTyping()) {
        auto* line = new QHBoxLayout;
        line->addWidget(typingPill());
        line->addStretch(1);
        m_column->addLayout(line);
    }
    // The scroll area stretches its content to the full height, so this keeps a short chat at the
    // top instead of spreading it out.
    m_column->addStretch(1);
}

void SupportChatScreen::refreshComposer()
{
    // Hiding the composer hides the field, the error and both buttons with it, whatever is set on
    // them below.
    m_composer->setVisible(m_model.thread() && !m_model.isLoading() && m_model.showsComposer());
    m_sendError->setText(m_model.sendError());
    m_sendError->setVisible(!m_model.sendError().isEmpty());
    // The button's class is local to this file, so the header declares m_send as a
    // QAbstractButton. The constructor puts nothing but a SupportSendButton there, and the static
    // cast depends on that.
    static_cast<SupportSendButton*>(m_send)->setBusy(m_model.isSending());
    m_close->setVisible(m_model.showsCloseButton());
    m_close->setEnabled(!m_model.isSending());
    // A reply of only spaces counts as empty, so the label then offers a plain close.
    m_close->setText(u"✓  "_s
        + translate(m_model.replyText().trimmed().isEmpty() ? "support_close_ticket" : "support_reply_and_close"));
}

QWidget* SupportChatScreen::ticketCard() const
{
    const AppColors& c = appColors();
    // Needs a loaded thread: rebuildList calls this only after its early returns for loading and a
    // missing thread.
    const SupportTicket& t = m_model.thread()->ticket;
    auto* card = new AppCard;
    card->setObjectName(u"supportTicketCard"_s);
    card->setPadding(QMargins(14, 12, 14, 12));
    QVBoxLayout* col = card->contentLayout();
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new IconLabel(supportCategoryIcon(t.category), 18);
    icon->setColor(c.accent);
    head->addWidget(icon);
    head->addWidget(plainTextLabel(translate(supportCategoryTextKey(t.category)), 12.5, 700, c.secondaryText), 1);
    head->addWidget(new SupportStatusChip(m_model.status()));
    col->addLayout(head);
    col->addWidget(alignToLanguageStart(wrappedTextLabel(t.subject, 15, 900, c.text)));
    QLabel* body = alignToLanguageStart(wrappedTextLabel(t.body, 13.5, 500, c.text));
    body->setObjectName(u"supportTicketBody"_s);
    col->addWidget(body);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(6);
    if (m_model.staffView() && !t.adminName.isEmpty()) {
        auto* person = new IconLabel(Icon::person, 15);
        person->setColor(c.secondaryText);
        foot->addWidget(person);
        foot->addWidget(plainTextLabel(t.adminName, 12, 700, c.secondaryText));
    }
    foot->addStretch(1);
    foot->addWidget(supportTimeLabel(t.createdAt, 11.5, c.secondaryText));
    col->addLayout(foot);
    return card;
}

// Two separate facts shape a bubble: mine sets the small corner and the tick, staff sets the
// colour, the icon and the author. Neither may stand in for the other, since the same message is
// mine in one view and not in the other.
QWidget* SupportChatScreen::bubble(const SupportReply& reply) const
{
    const AppColors& c = appColors();
    const bool mine = m_model.isMine(reply);
    const bool staff = reply.isFromStaff();
    const QColor colour = supportSideColor(staff);
    auto* frame = new SupportBubbleFrame(colour, mine);
    frame->setObjectName(u"supportBubble-"_s + reply.id);
    frame->setProperty("mine", mine);
    frame->setMaximumWidth(int(window()->width() * kBubbleShare));
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(5);
    auto* icon = new IconLabel(staff ? Icon::supportAgent : Icon::person, 15);
    icon->setColor(colour);
    head->addWidget(icon);
    const QString adminName = m_model.thread() ? m_model.thread()->ticket.adminName : QString();
    const QString author = staff                      ? translate("support_author_support")
        : m_model.staffView() && !adminName.isEmpty() ? adminName
                                                      : translate("support_author_you");
    head->addWidget(plainTextLabel(author, 11.5, 800, colour));
    head->addStretch(1);
    col->addLayout(head);
    QLabel* text = alignToLanguageStart(wrappedTextLabel(reply.body, 13.5, 500, c.text));
    text->setObjectName(u"bubbleText"_s);
    // A wrapped label asks for little width: the bubble takes what its text needs, up to its share.
    const int room = frame->maximumWidth() - 24;
    // Measures each hard line by itself, for the advance of the whole text would add them up. In a
    // window 390 wide the bubble is at most 319 and room is 319 - 24 = 295, the 24 being the side
    // margins. A longest line of 120 gives a width of 122; one of 500 is held at 295 and wraps.
    int natural = 0;
    for (const QString& line : reply.body.split(u'\n'))
        natural = std::max(natural, QFontMetrics(text->font()).horizontalAdvance(line) + 2);
    text->setMinimumWidth(std::min(natural, room));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(4);
    foot->addStretch(1);
    auto* stamp = new QWidget;
    // Fixed left to right, so the tick stands to the right of the time in both languages.
    stamp->setLayoutDirection(Qt::LeftToRight);
    auto* stampRow = new QHBoxLayout(stamp);
    stampRow->setContentsMargins(0, 0, 0, 0);
    stampRow->setSpacing(4);
    stampRow->addWidget(supportTimeLabel(reply.createdAt, 10.5, c.secondaryText));
    if (mine) {
        // The tick is worked out while building, so a new seen time shows at the next rebuild of
        // the list.
        const bool seen = supportReplySeen(reply, m_model.otherSeenAt());
        auto* tick = new IconLabel(seen ? Icon::doneAll : Icon::done, 15);
        tick->setObjectName(seen ? u"seenTick"_s : u"sentTick"_s);
        tick->setColor(seen ? QColor(0x3B82F6) : c.secondaryText);
        stampRow->addWidget(tick);
    }
    foot->addWidget(stamp);
    col->addLayout(foot);
    return frame;
}

QWidget* SupportChatScreen::typingPill() const
{
    // The other party's colour: green (the manager) for the staff, the accent for a manager.
    const QColor colour = supportSideColor(!m_model.staffView());
    auto* pill = new QWidget;
    pill->setObjectName(u"supportTyping"_s);
    pill->setAttribute(Qt::WA_StyledBackground);
    // The fill of 0.09 and the border of 0.30 are those of SupportBubbleFrame, so the pill matches
    // the other side's bubbles.
    pill->setStyleSheet(u"#supportTyping{background:%1;border:1px solid %2;border-radius:14px}"_s.arg(
        style::withAlpha(colour, 0.09).name(QColor::HexArgb), style::withAlpha(colour, 0.30).name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(pill);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    line->addWidget(new TypingDots(colour));
    line->addWidget(plainTextLabel(translate("support_typing"), 12, 700, colour));
    return pill;
}

} // namespace orvex
