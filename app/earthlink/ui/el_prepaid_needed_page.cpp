/*
 * Shows the rows held by an ElPrepaidNeededState as one card each, with a computed cost as the
 * last line where the row has the figures for it. The state is the only source of the content: its
 * changed signal and a theme change both lead to render(), which builds the whole body anew from
 * the error, the rows or their absence. The first show of the page starts the first load, and a
 * pull on the scroll area starts later ones. The functions that turn a JSON row into lines keep no
 * state of their own.
 */
#include "app/earthlink/ui/el_prepaid_needed_page.h"

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString prepaidCurrency(const QString& lang)
{
    return pickByLanguage(lang, u"د.ع"_s, u"IQD"_s);
}

// The JSON type of the value picks its text, and for a number the key has a say too: a name
// containing cost or price, in any letter case, is money. So 25000 under accountCost is grouped in
// thousands and followed by the currency, while 25000 under needed stays plain digits. Null, an
// array or an object gives an empty string.
QString prepaidValueText(const QString& lang, const QString& key, const JsonValue& value)
{
    if (value.is_number()) {
        const QString lower = key.toLower();
        if (lower.contains(u"cost") || lower.contains(u"price"))
            return formatThousands(value.to_number<double>()) + u' ' + prepaidCurrency(lang);
        // Whole numbers are read by their own kind because QString::number keeps six significant
        // digits of a double: 1234567 would come out as 1.23457e+06.
        if (value.is_int64())
            return QString::number(value.get_int64());
        if (value.is_uint64())
            return QString::number(value.get_uint64());
        return QString::number(value.get_double());
    }
    if (value.is_string())
        return toQString(value.get_string());
    if (value.is_bool())
        return value.get_bool() ? u"true"_s : u"false"_s;
    return QString();
}

// The label at the start, taking the free width, and the value in bold at the end.
QWidget* prepaidInfoLine(const PrepaidLine& line, QWidget* parent)
{
    const AppColors& c = appColors();
    auto* row = new QWidget(parent);
    row->setObjectName(u"prepaidLine"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    // The label alone has a stretch, so a long one wraps within the width the value leaves free.
    QLabel* label = wrappedTextLabel(line.label, 12.5, 600, c.secondaryText, row);
    alignToLanguageStart(label);
    layout->addWidget(label, 1);
    QLabel* value = plainTextLabel(line.value, 13.5, 800, line.cost ? c.amber : c.text, row);
    value->setObjectName(u"value"_s);
    layout->addWidget(value);
    return row;
}

} // namespace

QList<PrepaidLine> prepaidNeededLines(const QString& lang, const JsonObject& row)
{
    QList<PrepaidLine> lines;
    for (const auto& member : row) {
        // The view carries its length, and the conversion below uses it too, since a key view
        // promises no closing null.
        const std::string_view key(member.key().data(), member.key().size());
        if (!prepaidFieldShown(key, member.value()))
            continue;
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        lines.append({prepaidFieldLabel(lang, name), prepaidValueText(lang, name, member.value()), false});
    }
    // The total is read from the row and not from the lines above, so hiding either field does not
    // remove it. Both numbers must be present: needed 3 and accountCost 25000 give a line for
    // 75000, needed 0 gives a line for 0, and a row lacking one of them gets no such line.
    const std::optional<double> needed = readJsonDouble(row, {"needed"});
    const std::optional<double> cost = readJsonDouble(row, {"accountCost"});
    if (needed && cost)
        lines.append({pickByLanguage(lang, u"كلفة المطلوب"_s, u"Cost of needed"_s),
            formatThousands(*needed * *cost) + u' ' + prepaidCurrency(lang), true});
    return lines;
}

// The language is read once and kept in m_lang, so each later render() matches the title and
// direction set here.
ElPrepaidNeededPage::ElPrepaidNeededPage(std::function<std::shared_ptr<EarthlinkClient>()> client, QWidget* parent)
    : PageFrame(QString(), parent),
      m_lang(LanguageScope::current().code()),
      m_state(new ElPrepaidNeededState(std::move(client), this))
{
    setObjectName(u"elPrepaidNeededPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(text(u"الدفع المسبق المطلوب"_s, u"Prepaid needed"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(m_state->load()); });
    connect(m_state, &ElPrepaidNeededState::changed, this, &ElPrepaidNeededPage::render);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &ElPrepaidNeededPage::render);
    // Draws the state as it stands before any load. It must come after m_scroll is set, because
    // render() reads its scroll bar and replaces its widget.
    render();
}

QString ElPrepaidNeededPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

void ElPrepaidNeededPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    if (m_opened)
        return;
    // Set before the load starts, so that hiding the page and showing it again does not ask a
    // second time.
    m_opened = true;
    detach(m_state->load());
}

void ElPrepaidNeededPage::render()
{
    const AppColors& c = appColors();
    // Emptied first, so that cards() and noticeText() never speak of the content being replaced.
    m_cards.clear();
    m_notice.clear();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 24);
    list->setSpacing(10);
    const auto notice = [&](Icon icon, const QString& message, const QColor& color) {
        m_notice = message;
        auto* box = new QWidget(content);
        auto* column = new QVBoxLayout(box);
        column->setSpacing(10);
        auto* glyph = new IconLabel(icon, 40, box);
        glyph->setColor(color);
        column->addWidget(glyph, 0, Qt::AlignHCenter);
        QLabel* label = wrappedTextLabel(message, 14, 700, color, box);
        label->setObjectName(u"notice"_s);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        list->addSpacing(60);
        list->addWidget(box);
    };
    // An error wins over rows that may still be held. Rows that are not set yet mean waiting and
    // show the spinner, while a set but empty list is an answer and shows the notice.
    if (!m_state->error().isEmpty()) {
        notice(Icon::error, m_state->error(), c.error);
    } else if (!m_state->rows()) {
        list->addSpacing(80);
        list->addWidget(new CircularSpinner(28, 2.6, content), 0, Qt::AlignHCenter);
    } else if (m_state->rows()->isEmpty()) {
        notice(Icon::info, text(u"لا توجد بيانات."_s, u"No data."_s), c.secondaryText);
    } else {
        for (const JsonObject& row : *m_state->rows()) {
            auto* card = new AppCard(nullptr, content);
            card->setObjectName(u"prepaidCard"_s);
            card->setPlain(true);
            card->setRadius(16);
            card->setPadding(QMargins(16, 14, 16, 12));
            QLabel* title = wrappedTextLabel(prepaidNeededTitle(row), 15, 800, c.text, card);
            title->setObjectName(u"title"_s);
            alignToLanguageStart(title);
            card->contentLayout()->addWidget(title);
            card->contentLayout()->addSpacing(4);
            for (const PrepaidLine& line : prepaidNeededLines(m_lang, row))
                card->contentLayout()->addWidget(prepaidInfoLine(line, card));
            list->addWidget(card);
            m_cards.append(card);
        }
    }
    list->addStretch(1);
    // setWidget() puts the scroll bar back to 0, so the position is read before the swap and set
    // again after it. The bar limits it to the new range if the content became shorter.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Taking the old content out first keeps setWidget() from deleting it on the spot;
    // deleteLater() leaves that to the event loop, after the running signal has returned.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

} // namespace orvex
