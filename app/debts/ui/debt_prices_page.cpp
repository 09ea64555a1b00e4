/*
 * Lists the plans' prices of one router for editing and sends them after a confirmation. The
 * constructor lays out three views (spinner, message, list with the save button) and queues
 * load(), which fetches the prices and builds a card with a field for each plan. An edit is
 * compared with the values load() recorded, which decides whether saving is possible; save() asks,
 * sends and loads again for a new baseline. render() alone picks the view, so code that changes
 * the loading, saving, dirty or error state calls it afterwards.
 */
#include "app/debts/ui/debt_prices_page.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icon_button.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The rounded ground of one plan's row; the content on it is painted by the child widgets.
class PlanCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
        // A pen of width 1 is centred on its path, so without the half-pixel inset the outer half
        // of the line would be clipped. A card 100 wide gets its outline from 0.5 to 99.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

} // namespace

// The widgets made without a parent in the initialiser list get their owner below, as they enter
// body's layouts. m_loading starts true, so the render() at the end shows the spinner until load()
// has run.
DebtPricesPage::DebtPricesPage(AppController* controller, QWidget* parent)
    : PageFrame(translate("debt_prices"), parent),
      m_controller(controller),
      // Prices are read and saved for the same router: the own system's current one.
      m_routerId(controller->state().routerId),
      m_stack(new QStackedLayout),
      m_loadingView(new QWidget),
      m_message(new QLabel),
      m_listHost(new QWidget),
      m_list(new QVBoxLayout),
      m_save(new GradientButton)
{
    setObjectName(u"debtPricesPage"_s);
    setLayoutDirection(textDirectionOf());
    auto* body = new QWidget;
    body->setLayout(m_stack);
    auto* spinner = new QVBoxLayout(m_loadingView);
    spinner->addWidget(new CircularSpinner(32, 3), 0, Qt::AlignCenter);
    m_message->setObjectName(u"pricesMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(appFont(14, 600));
    m_message->setContentsMargins(24, 24, 24, 24);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_listHost);

    auto* column = new QVBoxLayout(m_listHost);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    canvas->setLayout(m_list);
    m_list->setContentsMargins(14, 10, 14, 10);
    m_list->setSpacing(10);
    scroll->setWidget(canvas);
    column->addWidget(scroll, 1);
    m_save->setObjectName(u"savePrices"_s);
    m_save->setText(translate("save_prices"));
    m_save->setButtonHeight(50);
    // Outside the scroll area the button stays put while the cards scroll; inside m_listHost it
    // goes with the list when the spinner or a message is shown.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(14, 6, 14, 14);
    bottom->addWidget(m_save);
    column->addLayout(bottom);
    setBody(body);
    connect(m_save, &QAbstractButton::clicked, this, [this] { detach(save()); });
    const auto restyle = [this] { m_message->setStyleSheet(u"color: %1;"_s.arg(appColors().secondaryText.name())); };
    restyle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, restyle);
    render();
    // Queued, so the fetch starts from the event loop after the constructor has returned; with
    // `this` as the context the call is dropped if the page is gone by then.
    QMetaObject::invokeMethod(
        this, [this] { detach(load()); }, Qt::QueuedConnection);
}

QHash<QString, QString> DebtPricesPage::fieldTexts() const
{
    QHash<QString, QString> texts;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    return texts;
}

// The cards, the fields and the baseline are replaced only after a successful answer; on failure
// the old ones are kept behind the error message.
QCoro::Task<> DebtPricesPage::load()
{
    if (!m_controller)
        co_return;
    QPointer<DebtPricesPage> self(this);
    m_loading = true;
    m_error.reset();
    render();
    auto fetch = DebtPricesApi(m_controller->client()).debtPrices(m_routerId);
    const ApiResult<DebtPriceList> result = co_await fetch;
    // The page can be closed during the await, so no member may be touched before this check.
    if (!self)
        co_return;
    m_loading = false;
    if (result.isFailure()) {
        m_error = result.error().message;
        render();
        co_return;
    }
    m_fields.clear();
    m_loaded.clear();
    m_dirty = false;
    m_prices = result.value().prices;
    // takeAt hands the item over to the caller, so the item and its widget are deleted separately;
    // the stretch at the end is an item without a widget.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const AppColors& c = appColors();
    for (const DebtPlanPrice& plan : std::as_const(m_prices)) {
        const qint64 value = plan.currentPriceK();
        auto* card = new PlanCard;
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        auto* tile = new IconLabel(Icon::label, 20);
        tile->setColor(c.accent);
        tile->setFixedSize(40, 40);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(
            u"background: %1; border-radius: 12px;"_s.arg(style::withAlpha(c.accent, 0.13).name(QColor::HexArgb)));
        row->addWidget(tile, 0, Qt::AlignTop);
        auto* middle = new QVBoxLayout;
        middle->setSpacing(3);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(6);
        QLabel* name = wrappedTextLabel(plan.shownName(), 14, 700, c.text);
        name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
        nameRow->addWidget(name);
        // The badge marks a plan that has a custom price set; the line below shows the default
        // price either way.
        if (plan.customPriceK) {
            QLabel* badge = plainTextLabel(translate("discount_label"), 10, 800, c.amber);
            badge->setObjectName(u"discountBadge"_s);
            badge->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 1px 6px; }"_s.arg(
                style::withAlpha(c.amber, 0.15).name(QColor::HexArgb)));
            nameRow->addWidget(badge);
        }
        nameRow->addStretch(1);
        middle->addLayout(nameRow);
        middle->addWidget(plainTextLabel(translate("original_price") + u": "_s
                + formatThousands(plan.defaultPriceK * 1000) + u' ' + translate("currency_symbol"),
            12, 500, c.secondaryText));
        row->addLayout(middle, 1);

        auto* fieldRow = new QHBoxLayout;
        fieldRow->setSpacing(2);
        auto* edit = new QLineEdit(QString::number(value));
        edit->setObjectName(u"price_"_s + plan.tag);
        edit->setFixedSize(72, 40);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFont(appFont(15, 800));
        edit->setLayoutDirection(Qt::LeftToRight);
        // Up to six digits, or none: no sign, separator or letter can be typed. With the fixed
        // suffix the largest entry, 999999, reads as 999999,000.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,6}"_s), edit));
        edit->setStyleSheet(
            u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; }"_s.arg(
                c.inputFill.name(QColor::HexArgb), c.text.name(), c.border.name()));
        auto* suffix = plainTextLabel(u",000"_s, 13, 700, c.secondaryText);
        auto* reset = new IconButton(Icon::restartAlt, 20);
        reset->setObjectName(u"reset_"_s + plan.tag);
        reset->setToolTip(translate("original_price"));
        reset->setColor(c.secondaryText);
        // Left to right in every language: mirrored, the suffix would stand before the digits, and
        // 35 would no longer read as 35,000.
        auto* fieldBox = new QWidget;
        fieldBox->setLayoutDirection(Qt::LeftToRight);
        auto* fieldLayout = new QHBoxLayout(fieldBox);
        fieldLayout->setContentsMargins(0, 0, 0, 0);
        fieldLayout->setSpacing(2);
        fieldLayout->addWidget(edit);
        fieldLayout->addWidget(suffix);
        fieldRow->addWidget(fieldBox);
        fieldRow->addWidget(reset);
        row->addLayout(fieldRow);
        m_list->addWidget(card);
        m_fields.insert(plan.tag, edit);
        m_loaded.insert(plan.tag, value);
        // Connected after the field has its first text, so filling the list does not count as an
        // edit.
        connect(edit, &QLineEdit::textChanged, this, &DebtPricesPage::onPriceEdited);
        const QString tag = plan.tag;
        connect(reset, &QAbstractButton::clicked, this, [this, tag] { resetToDefault(tag); });
    }
    m_list->addStretch(1);
    render();
}

// Dirty is worked out anew from all fields, so an edit that is taken back can turn saving off
// again. render() runs only when the answer flips, not on each key.
void DebtPricesPage::onPriceEdited()
{
    const bool dirty = !changedPriceTags(m_prices, fieldTexts(), m_loaded).isEmpty();
    if (dirty != m_dirty) {
        m_dirty = dirty;
        render();
    }
}

// Only fills the field: a changed text reaches onPriceEdited through textChanged, as typing does,
// and nothing is sent until save(). An unknown tag is ignored.
void DebtPricesPage::resetToDefault(const QString& tag)
{
    QLineEdit* edit = m_fields.value(tag);
    if (!edit)
        return;
    for (const DebtPlanPrice& plan : std::as_const(m_prices))
        if (plan.tag == tag)
            edit->setText(QString::number(plan.defaultPriceK));
}

// Does nothing without an edit or while a send is under way. The prices go to m_routerId, taken
// when the page was built, even if the current router has changed since.
QCoro::Task<> DebtPricesPage::save()
{
    if (!m_controller || !m_dirty || m_saving)
        co_return;
    QPointer<DebtPricesPage> self(this);
    const QStringList changed = changedPriceTags(m_prices, fieldTexts(), m_loaded);
    if (!changed.isEmpty()) {
        const QString message = translate("price_change_warning_prefix") + changedPlanNames(m_prices, changed) + u". "_s
            + translate("price_change_warning_suffix");
        auto ask = showConfirmDialog(
            this, appColors().amber, Icon::label, message, translate("confirm_price_change"), translate("save_prices"));
        const bool confirmed = co_await ask;
        // The page or the controller may have gone while the dialog was open; the page is tested
        // first, as reading m_controller needs it alive.
        if (!self || !confirmed || !m_controller)
            co_return;
    }
    m_saving = true;
    render();
    auto send
        = DebtPricesApi(m_controller->client()).updateDebtPrices(priceUpdateList(m_prices, fieldTexts()), m_routerId);
    const CommandResult result = co_await send;
    if (!self)
        co_return;
    m_saving = false;
    render();
    if (result.isFailure()) {
        // The typed prices stay, so the user can try again.
        showToast(result.error().message, ToastType::error);
        co_return;
    }
    showToast(translate("prices_saved"), ToastType::success);
    // A successful load makes the stored prices the new baseline and clears m_dirty, which turns
    // the save button off.
    auto reload = load();
    co_await reload;
}

// The order of the tests is the priority: loading hides an older error, and an error hides prices
// left from an earlier load. An empty list without an error gets a message of its own.
void DebtPricesPage::render()
{
    m_save->setEnabled(m_dirty);
    m_save->setBusy(m_saving);
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
    } else if (m_error) {
        m_message->setText(*m_error);
        m_stack->setCurrentWidget(m_message);
    } else if (!m_prices.isEmpty()) {
        m_stack->setCurrentWidget(m_listHost);
    } else {
        m_message->setText(translate("no_profiles_to_edit_in_month"));
        m_stack->setCurrentWidget(m_message);
    }
}

} // namespace orvex
