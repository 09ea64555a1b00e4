/*
 * Shows the current balance above a list of account movements that grows as the user scrolls down,
 * or a password gate in place of the list. ElStatementState holds the rows, the error, the loading
 * flag and the gate; the page asks it to load on first show, on a pull and near the end of the
 * list, and redraws from it in render() at each change. Balance changes of the session take a
 * shorter way and only replace the text of the card. Colours are fixed when the widgets are made,
 * so a theme change rebuilds the content.
 */
#include "app/earthlink/ui/el_statement_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_payments.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_deposit_gate.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/subscriber_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The distance from the bottom at which more rows are asked for, so that loading starts before the
// user reaches the last one.
constexpr int kNearEndPixels = 300;

QColor moneyInColor()
{
    return QColor(appColors().light ? u"#22C55E"_s : u"#34D399"_s);
}

QColor moneyOutColor()
{
    return QColor(appColors().light ? u"#EF4444"_s : u"#F87171"_s);
}

// A rounded card in the theme's card colour, its border thin.
class StatementCard final : public QWidget
{
public:
    explicit StatementCard(QWidget* parent = nullptr) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The border is drawn centred on the path, 0.4 pixels to each side. The inset of 0.5 keeps
        // the outer half inside the widget, where it would otherwise be clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, c.card);
        p.setPen(QPen(c.border, 0.8));
        p.drawPath(shape);
    }
};

} // namespace

ElStatementPage::ElStatementPage(
    std::function<std::shared_ptr<EarthlinkClient>()> client, EarthlinkSession* session, QWidget* parent)
    : PageFrame(QString(), parent),
      m_lang(LanguageScope::current().code()),
      m_session(session),
      m_state(new ElStatementState(std::move(client), session, this))
{
    setObjectName(u"elStatementPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(text(u"كشف حساب الرصيد"_s, u"Balance statement"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    // While the gate is shown, a pull does nothing: loading waits for the password.
    installPullToRefresh(m_scroll, [this] {
        if (!m_state->gateShown())
            detach(m_state->load(true));
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ElStatementPage::nearEnd);
    connect(m_state, &ElStatementState::changed, this, &ElStatementPage::render);
    if (m_session)
        connect(m_session, &EarthlinkSession::changed, this,
            [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
                // The left-to-right mark in front keeps a sign and the digits in order inside
                // Arabic text. It has to match what balanceCard() writes, or the figure would
                // change its look at the first update.
                if (previous.balance != next.balance && m_balance)
                    m_balance->setText(u"\u200E"_s + balanceText());
            });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        // Clearing the flag makes render() build everything again, which is what gives the labels
        // and icons their new colours.
        m_built = false;
        render();
    });
    render();
}

QString ElStatementPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

// Qt sends a show event each time the page becomes visible again; m_opened limits the automatic
// load to the first one.
void ElStatementPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    if (!m_state->gateShown())
        detach(m_state->load());
}

QString ElStatementPage::balanceText() const
{
    const std::optional<double> balance = m_session ? m_session->state().balance : std::nullopt;
    // Rounding has no meaningful result for NaN or infinity, so these show the dash, as an unknown
    // balance does.
    if (!balance || !std::isfinite(*balance))
        return u"—"_s;
    return formatDinars(std::llround(*balance));
}

// An error comes before the note on an empty list, and that note waits until loading has ended, so
// it does not flash up before the first rows arrive. An empty result hides the footer.
QString ElStatementPage::footerText() const
{
    if (!m_state->error().isEmpty())
        return m_state->error();
    if (!m_state->loading() && m_state->rows().isEmpty())
        return text(u"لا توجد حركات."_s, u"No transactions."_s);
    return QString();
}

// Also points m_balance at the new label, so that later balance changes reach the card on screen.
// The card gets its parent when render() adds it to the layout.
QWidget* ElStatementPage::balanceCard()
{
    const AppColors& c = appColors();
    auto* card = new StatementCard;
    card->setObjectName(u"balanceCard"_s);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto* icon = new IconLabel(Icon::accountBalanceWallet, 28, card);
    icon->setColor(moneyInColor());
    row->addWidget(icon);
    QLabel* label = plainTextLabel(text(u"الرصيد الحالي"_s, u"Current balance"_s), 13, 700, c.secondaryText, card);
    row->addWidget(label, 1);
    m_balance = plainTextLabel(u"\u200E"_s + balanceText(), 17, 900, c.text, card);
    m_balance->setObjectName(u"balance"_s);
    m_balance->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(m_balance);
    return card;
}

QWidget* ElStatementPage::movementRow(const ElStatementEntry& e)
{
    const AppColors& c = appColors();
    // The sign alone decides the colour and the arrow; an amount of zero counts as money in.
    const bool in = e.amount >= 0;
    const QColor tone = in ? moneyInColor() : moneyOutColor();
    auto* card = new StatementCard;
    card->setObjectName(u"movement"_s);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new IconLabel(in ? Icon::arrowDownward : Icon::arrowUpward, 22, card);
    icon->setColor(tone);
    icon->setFixedSize(36, 36);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* title = wrappedTextLabel(statementTitle(m_lang, e), 14, 800, c.text, card);
    title->setObjectName(u"title"_s);
    alignToLanguageStart(title);
    texts->addWidget(title);
    QString when = formatElDate(e.date, true);
    if (!e.user.isEmpty())
        when += u" · "_s + e.user;
    QLabel* date = plainTextLabel(localizeAmPm(when, m_lang), 11.5, 500, c.secondaryText, card);
    date->setObjectName(u"when"_s);
    date->setLayoutDirection(Qt::LeftToRight);
    // The date runs left to right in both languages but sits at the side where the language
    // starts: right for Arabic, left otherwise. AlignAbsolute keeps Qt from mirroring that choice.
    date->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (m_lang == u"ar" ? Qt::AlignRight : Qt::AlignLeft));
    texts->addWidget(date);
    if (!e.note.isEmpty()) {
        QLabel* note = wrappedTextLabel(e.note, 12, 500, c.secondaryText, card);
        note->setObjectName(u"note"_s);
        // Caps the note at two lines: with a line spacing of 15 pixels the limit is 32. The rest
        // of a longer note is cut off.
        note->setMaximumHeight(QFontMetrics(note->font()).lineSpacing() * 2 + 2);
        alignToLanguageStart(note);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(3);
    QLabel* amount = plainTextLabel(u"\u200E"_s + statementAmountText(e.amount), 14, 900, tone, card);
    amount->setObjectName(u"amount"_s);
    amount->setLayoutDirection(Qt::LeftToRight);
    // The reverse of the date's alignment, as the figures stand at the far end of the row.
    amount->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (m_lang == u"ar" ? Qt::AlignLeft : Qt::AlignRight));
    figures->addWidget(amount);
    if (e.balance) {
        QLabel* after
            = plainTextLabel(text(u"الرصيد"_s, u"Balance"_s) + u' ' + formatIqdForLang(m_lang, double(*e.balance)), 11,
                600, c.secondaryText, card);
        after->setObjectName(u"after"_s);
        after->setAlignment(amount->alignment());
        figures->addWidget(after);
    }
    figures->addStretch(1);
    row->addLayout(figures);
    return card;
}

// Brings the widgets in line with the state. The content is built anew only the first time, after
// a theme change, when the gate comes or goes, or when the state has fewer rows than are shown.
// Otherwise only the missing rows are added, which leaves the existing ones and the scroll
// position alone: going from 20 rows to 40 makes 20 widgets, while going from 20 to 0 starts over.
void ElStatementPage::render()
{
    const AppColors& c = appColors();
    const bool gate = m_state->gateShown();
    const bool reset = m_state->rows().size() < m_movementRows.size();
    if (!m_built || gate != m_showingGate || reset) {
        m_built = true;
        m_showingGate = gate;
        // These rows belong to the content about to be dropped. Emptying the list also makes the
        // loop below create every row again.
        m_movementRows.clear();
        m_gate = nullptr;
        m_content = new QWidget;
        m_content->setAutoFillBackground(false);
        m_list = new QVBoxLayout(m_content);
        m_list->setContentsMargins(16, 8, 16, 24);
        m_list->setSpacing(8);
        m_list->addWidget(balanceCard());
        if (gate) {
            m_gate = new ElDepositGate(
                {text(u"كشف الحساب محمي بكلمة مرور الرصيد"_s, u"The statement is protected by the deposit password"_s),
                    text(u"أدخل كلمة مرور الرصيد (Deposit password) الخاصة بحسابك في إيرثلنك. "
                         u"تُرسل إلى إيرثلنك فقط ولا تُحفظ."_s,
                        u"Enter your Earthlink deposit password. It goes to Earthlink only "
                        u"and is never saved."_s),
                    text(u"كلمة مرور الرصيد"_s, u"Deposit password"_s), text(u"عرض الكشف"_s, u"Show statement"_s)},
                m_content);
            connect(m_gate, &ElDepositGate::answered, this,
                [this](const QString& typed) { detach(m_state->answerGate(typed)); });
            m_list->addWidget(m_gate);
            // Footer and spinner do not exist beside the gate, so the gate's branch below must
            // return before they are used.
            m_footer = nullptr;
            m_spinner = nullptr;
        } else {
            m_footer = wrappedTextLabel(QString(), 13, 700, c.secondaryText, m_content);
            m_footer->setObjectName(u"footer"_s);
            m_footer->setAlignment(Qt::AlignCenter);
            m_list->addWidget(m_footer);
            m_spinner = new CircularSpinner(22, 2.4, m_content);
            m_list->addWidget(m_spinner, 0, Qt::AlignHCenter);
        }
        m_list->addStretch(1);
        // Later: the old content may be the sender of what runs now (the gate's field).
        if (QWidget* old = m_scroll->takeWidget())
            old->deleteLater();
        // setWidget() deletes a widget still in place at once, so the old content has to be taken
        // out before this call.
        m_scroll->setWidget(m_content);
    }
    if (gate) {
        m_gate->setError(m_state->error());
        m_gate->setBusy(m_state->loading());
        return;
    }
    // New movements go above the footer.
    for (qsizetype i = m_movementRows.size(); i < m_state->rows().size(); ++i) {
        QWidget* row = movementRow(m_state->rows()[i]);
        // The balance card holds place 0, so movement i goes to i + 1: the first lands at 1 and
        // pushes the footer down.
        m_list->insertWidget(int(i) + 1, row);
        m_movementRows.append(row);
    }
    const QString footer = footerText();
    m_footer->setText(footer);
    QPalette pal = m_footer->palette();
    // The same label carries errors and the empty note, so its colour is set each time; else the
    // red of an error would stay after a later success.
    pal.setColor(QPalette::WindowText, m_state->error().isEmpty() ? c.secondaryText : moneyOutColor());
    m_footer->setPalette(pal);
    m_footer->setVisible(!footer.isEmpty());
    // With an error the footer speaks instead, so the two are not shown together.
    m_spinner->setVisible(m_state->loading() && m_state->error().isEmpty());
}

// Runs at each move of the scroll bar. With a maximum of 2000, more rows are asked for once the
// value passes 1700. A maximum of 0 means there is nothing to scroll; without that check 0 > -300
// would hold and start a load.
void ElStatementPage::nearEnd()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (m_state->gateShown() || m_state->reachedEnd() || bar->maximum() == 0)
        return;
    if (bar->value() > bar->maximum() - kNearEndPixels)
        detach(m_state->load());
}

} // namespace orvex
