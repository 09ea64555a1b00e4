/*
 * Shows the EarthLink subscribers as a searchable, filtered list of painted cards, fed through an
 * ElListSource of callbacks. The subscribers and sessions go into m_list, which turns them into
 * rows; the model holds those rows and the delegate paints a card from each row and m_list
 * together. Changes of filter, query, plan, prefs, debts or source are put into m_list first and
 * then shown by render(), which resets the model when m_list has built new rows. Beside this, the
 * zero-delay timer m_rewatch keeps the Nano watches and the tour's anchors in step with the cards
 * in view. The plan and sort sheets are coroutines that may outlast the page, so they check a
 * guard after waiting.
 */
#include "app/earthlink/ui/el_subscriber_list_page.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/panel_navigation.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_list_style.h"
#include "app/earthlink/ui/el_subscriber_card.h"
#include "app/earthlink/ui/plan_filter_list.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_sheet_request.h"
#include "app/subscribers/ui/subscribers_list_controls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QLabel* elListText(const QString& text, qreal size, int weight, const QColor& color)
{
    auto* label = new QLabel(text);
    // Plain text, so that a text holding markup characters is shown as written and not read as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, weight));
    // HexArgb writes the alpha into the style sheet; plain name() would drop it and draw a
    // translucent colour opaque.
    label->setStyleSheet(u"color:%1;"_s.arg(color.name(QColor::HexArgb)));
    return label;
}

QWidget* elListDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(u"background:%1;"_s.arg(appColors().border.name(QColor::HexArgb)));
    return line;
}

QAbstractButton* elSheetButton(const QString& text, bool filled)
{
    const AppColors& c = appColors();
    auto* b = new QPushButton(text);
    b->setMinimumHeight(46);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(appFont(14, 700));
    b->setStyleSheet(filled
            ? u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:0 18px;}"_s.arg(
                c.accent.name(), c.onAccent.name())
            : u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;padding:0 18px;}"_s
                  .arg(c.text.name(), c.border.name()));
    return b;
}

// The header's sort button: the tune icon, in the accent with a dot while the prefs are not the
// default; the plan filter's button is the same with the category icon.
class ElSortButton final : public QAbstractButton
{
public:
    explicit ElSortButton(Icon icon = Icon::tune, QWidget* parent = nullptr) : QAbstractButton(parent), m_icon(icon)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }
    void setMarked(bool marked)
    {
        m_marked = marked;
        update();
    }
    bool marked() const { return m_marked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = m_marked ? c.accent : c.text;
        p.setPen(QPen(style::withAlpha(tone, 0.25), 1));
        p.setBrush(style::withAlpha(tone, m_marked ? 0.12 : 0.04));
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
        paintIcon(p, QRectF(rect()), m_icon, tone, 21);
        if (m_marked) {
            // Laid out left to right and mirrored by visualRect: in the 40 wide button the dot
            // starts at x 27, and right to left at x 5.
            const QRect logical(width() - 13, 5, 8, 8);
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawEllipse(QStyle::visualRect(layoutDirection(), rect(), logical));
        }
    }

private:
    Icon m_icon;
    bool m_marked = false;
};

} // namespace

// Describes the guide tour of the list. The keys of the steps must equal those given to the
// GuideAnchor objects in the page's constructor, or a step has nothing to point at. The steps are
// made inside the callback, so colours and texts are picked when the tour asks for them, not when
// it is installed.
GuideTour elSubscribersCardTour()
{
    GuideTour tour;
    tour.id = u"el_subscribers_card"_s;
    tour.anchorKeys = {u"subs.card"_s};
    tour.buildSteps = [](QWidget*) {
        const AppColors& c = appColors();
        const auto step = [](const char* key, Icon icon, const QColor& color, bool circular, const QString& titleAr,
                              const QString& titleEn, const QString& bodyAr, const QString& bodyEn) {
            return GuideStep{QString::fromLatin1(key), icon, color, pickByLanguage(titleAr, titleEn),
                pickByLanguage(bodyAr, bodyEn), circular, 8};
        };
        return QList<GuideStep>{
            step("subs.card", Icon::person, c.accent, false, u"بطاقة المشترك"_s, u"A subscriber's card"_s,
                u"اضغط على البطاقة لتفتح صفحة المشترك: بياناته واشتراكه واتصاله وديونه وموقعه، مع زرّي التجديد "
                u"والتمديد."_s,
                u"Tap the card to open the subscriber's page: details, subscription, connection, debts and location, "
                u"with renew and extend buttons."_s),
            step("subs.options", Icon::settings, c.accent, true, u"خيارات المشترك"_s, u"The subscriber's options"_s,
                u"زر الإعدادات يفتح العمليات: التجديد (أو بكارت مسبق الدفع)، وتمديد 24 ساعة، وتغيير الباقة، "
                u"وكلمات المرور، وتعديل الاسم، وقفل الجهاز، والإيقاف أو إعادة التفعيل."_s,
                u"The settings button opens the actions: refill (or with a prepaid card), extend 24 h, change the "
                u"plan, passwords, edit the name, the device lock, and suspend or reactivate."_s),
            step("subs.nano", Icon::wifi, c.success, true, u"إشارة النانو"_s, u"The Nano's signal"_s,
                u"قراءة جهاز النانو عند المشترك: قوة الإشارة وجودتها وسرعة الكيبل. اضغط عليها لتعرضها "
                u"بالتفصيل."_s,
                u"The reading of the subscriber's Nano: signal strength, its quality and the cable speed. Tap it "
                u"for the full detail."_s),
            step("subs.tune", Icon::tune, c.amber, true, u"الترتيب والعرض"_s, u"Sort and show"_s,
                u"رتّب القائمة وصفّها على طريقتك، واختر ما تعرضه البطاقة."_s,
                u"Sort and filter the list your way, and choose what the card shows."_s),
        };
    };
    return tour;
}

// The model ---------------------------------------------------------------------------------------

int ElSubscriberListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Gives the subscriber's position in the source list for Qt::UserRole and nothing for other roles;
// the delegate takes what it paints from rows() directly, so no display text is needed here.
QVariant ElSubscriberListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::UserRole && index.isValid() && index.row() < m_rows.size())
        return qlonglong(m_rows[index.row()].index);
    return {};
}

// Swaps all rows in one model reset. A reset also makes persistent indexes invalid, the delegate's
// m_pressed among them, so a card pressed before the swap does not open whatever stands in its
// place at the release.
void ElSubscriberListModel::setRows(const QList<ElListRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// The delegate ------------------------------------------------------------------------------------

ElSubscriberCardDelegate::ElSubscriberCardDelegate(
    ElSubscriberList& list, const ElSubscriberListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_list(list), m_model(model)
{ }

// Gathers what a card needs at the moment of painting: the row's standing and connection, the debt
// text, the clock, the press and the Nano content. As none of it is kept between paints, an
// update() of the viewport is enough to show a change in these. The card data points at the
// subscriber inside m_list and is used only within this call.
void ElSubscriberCardDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    if (row < 0 || row >= m_model.rows().size())
        return;
    const ElListRow& r = m_model.rows()[row];
    // The row holds a position in the subscriber list and not the subscriber, so the model's rows
    // must belong to the list m_list holds now; sourceChanged() replaces both in one call, before
    // a paint can come between.
    const ElSubscriber& s = m_list.subscribers()[r.index];
    ElSubscriberCardData d;
    d.subscriber = &s;
    d.standing = r.standing;
    d.conn = r.conn;
    d.debtText = m_list.debtTextOf(s.userId);
    d.language = m_language;
    d.now = appClock().now();
    d.rightToLeft = option.direction == Qt::RightToLeft;
    d.pressed = m_pressed.isValid() && m_pressed.row() == row;
    if (m_nanoContent)
        d.nano = m_nanoContent(s);
    elcard::paint(*painter, option.rect, d);
}

// The height is the same for all rows, 112 for the card and 8 for the gap, so 120; the view's
// uniform item sizes depend on that. The width is at least 200, also when the option carries an
// empty rectangle.
QSize ElSubscriberCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {qMax(200, option.rect.width()), elcard::kHeight + elcard::kGap};
}

// Turns a press and a release of the left button on the same card into one signal. The press
// remembers the card and returns false so that the view still handles it; a release elsewhere, in
// the gap or in the side margins opens nothing.
bool ElSubscriberCardDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    const QRect card = elcard::cardRect(option.rect);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = card.contains(mouse->position().toPoint()) ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // The comparison has to come before m_pressed is cleared; clearing it on each left release,
    // matched or not, keeps an old press from pairing with a later release.
    const bool same = m_pressed.isValid() && m_pressed == index;
    m_pressed = QPersistentModelIndex();
    if (!same || !card.contains(mouse->position().toPoint()))
        return false;
    // The button and the badge lie inside the card, so they are tested before the card itself. In
    // a row 400 wide starting at x 0 the card covers x 16 to 383, and the options button x 345 to
    // 376, or 23 to 54 right to left. The Nano corner counts only with a content callback; without
    // one a tap there opens the subscriber.
    const bool rtl = option.direction == Qt::RightToLeft;
    if (elcard::optionsRect(card, rtl).contains(mouse->position().toPoint()))
        emit optionsRequested(index.row());
    else if (m_nanoContent && elcard::nanoRect(card, rtl).contains(mouse->position().toPoint()))
        emit nanoTapped(index.row());
    else
        emit opened(index.row());
    return true;
}

// The page ----------------------------------------------------------------------------------------

ElListSource earthlinkListSource(EarthlinkSession& session)
{
    // The callbacks may be called after the session is gone, so they hold a guarded pointer: then
    // the lists and the message come back empty, busy is false and a refresh does nothing.
    QPointer<EarthlinkSession> guard(&session);
    ElListSource source;
    source.subscribers = [guard] { return guard ? guard->state().subscribers : QList<ElSubscriber>(); };
    source.sessions = [guard] { return guard ? guard->state().activeSessions : QList<ElActiveSession>(); };
    source.busy = [guard] { return guard && guard->state().busy; };
    source.message = [guard] { return guard ? guard->state().message : QString(); };
    source.refresh = [guard] {
        if (guard)
            detach(guard->refresh());
    };
    // Only the lists, the busy flag and the message change what the list shows.
    source.watch = [guard](QObject* owner, std::function<void()> changed) {
        if (!guard)
            return;
        QObject::connect(guard, &EarthlinkSession::changed, owner,
            [changed = std::move(changed)](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
                // isSharedWith compares the storage of the lists and not their items, so the check
                // costs the same for ten subscribers or twenty thousand. A list built anew with
                // equal items counts as changed, which costs one more render and loses nothing.
                if (!previous.subscribers.isSharedWith(next.subscribers)
                    || !previous.activeSessions.isSharedWith(next.activeSessions) || previous.busy != next.busy
                    || previous.message != next.message)
                    changed();
            });
    };
    return source;
}

// The page for a live session: wraps it in an ElListSource and hands over to the constructor
// below, so the rest of the page knows only the callbacks.
ElSubscriberListPage::ElSubscriberListPage(EarthlinkSession& session, ElSubscriberListHooks hooks, QWidget* parent)
    : ElSubscriberListPage(earthlinkListSource(session), std::move(hooks), parent)
{ }

// Builds the widgets first, then connects the hooks, and loads prefs, debts and classifier into
// m_list before the closing sourceChanged(), which does the first render. That render touches the
// chips, header, view and empty label, so it has to stay after they are made. The language is read
// once here and kept for the page's life.
ElSubscriberListPage::ElSubscriberListPage(ElListSource source, ElSubscriberListHooks hooks, QWidget* parent)
    : PageFrame(QString(), parent),
      m_source(std::move(source)),
      m_hooks(std::move(hooks)),
      m_lang(LanguageScope::current().code())
{
    setObjectName(u"elSubscriberListPage"_s);
    setLayoutDirection(textDirectionOf(m_lang));
    setTitle(text(u"المشتركون"_s, u"Subscribers"_s));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    const AppColors& c = appColors();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The chips, in the lists sheet's order, each with its count.
    auto* chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(46);
    chipScroll->viewport()->setAutoFillBackground(false);
    auto* chipRow = new QWidget;
    chipRow->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(16, 4, 16, 4);
    chips->setSpacing(8);
    // renderCounts() finds a chip's filter again by its position in kElFilterChipOrder, so m_chips
    // must be filled in this order with none left out.
    for (ElUsersFilter f : kElFilterChipOrder) {
        auto* chip = new ListChip(elFilterIcon(f), elFilterLabel(f, m_lang), elFilterColor(f));
        chip->setObjectName(u"elChip_"_s + elFilterName(f));
        connect(chip, &QAbstractButton::clicked, this, [this, f] { setFilter(f); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    // The stretch keeps the chips together at the start side when they are narrower than the page.
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    column->addWidget(chipScroll);

    // The header: the list's icon, name and count, and the sort button.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 0, 16, 0);
    header->setSpacing(8);
    m_headerIcon = new QLabel;
    m_headerIcon->setFixedSize(22, 22);
    header->addWidget(m_headerIcon);
    m_headerTitle = elListText(QString(), 16, 800, c.text);
    header->addWidget(m_headerTitle);
    m_headerCount = elListText(QString(), 13, 700, c.secondaryText);
    header->addWidget(m_headerCount, 1);
    // Without the planFilter hook there is no plan button, and render() checks m_planButton before
    // marking it.
    if (m_hooks.planFilter) {
        auto* plan = new ElSortButton(Icon::category);
        plan->setObjectName(u"elListPlan"_s);
        plan->setToolTip(text(u"الباقات"_s, u"Plans"_s));
        connect(plan, &QAbstractButton::clicked, this, [this] { detach(openPlanSheet()); });
        m_planButton = plan;
        header->addWidget(plan);
    }
    auto* sort = new ElSortButton;
    sort->setObjectName(u"elListSort"_s);
    sort->setToolTip(translate("sort_filter"));
    connect(sort, &QAbstractButton::clicked, this, [this] { detach(openSortSheet()); });
    m_sort = sort;
    header->addWidget(sort);
    column->addLayout(header);

    m_search = new QLineEdit;
    m_search->setObjectName(u"elListSearch"_s);
    m_search->setFixedHeight(44);
    m_search->setFont(appFont(14, 500));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(text(u"ابحث بالمستخدم أو الاسم أو الهاتف"_s, u"Search by user, name or phone"_s));
    m_search->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:0 10px;}"
                            "QLineEdit:focus{border:1.5px solid %4;}"_s.arg(
                                c.card.name(), c.text.name(), c.border.name(), c.accent.name()));
    // Typing and a call of setQuery() from outside take the same way, since the field's
    // textChanged leads back into setQuery().
    connect(m_search, &QLineEdit::textChanged, this, &ElSubscriberListPage::setQuery);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_model = new ElSubscriberListModel(this);
    m_delegate = new ElSubscriberCardDelegate(m_list, *m_model, this);
    m_delegate->setLanguage(m_lang);
    m_view = new QListView;
    m_view->setObjectName(u"elSubscriberCards"_s);
    m_view->setFrameShape(QFrame::NoFrame);
    // Allowed because sizeHint() gives one height for all rows; the view can then lay out a long
    // list without asking for the size of each item.
    m_view->setUniformItemSizes(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalScrollBar()->setSingleStep(24);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMouseTracking(false);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    // The hooks are optional, and the row is checked against the current rows because
    // subscriberAt() does not check it.
    connect(m_delegate, &ElSubscriberCardDelegate::opened, this, [this](int row) {
        if (m_hooks.openPage && row < rowCount())
            m_hooks.openPage(subscriberAt(row));
    });
    connect(m_delegate, &ElSubscriberCardDelegate::optionsRequested, this, [this](int row) {
        if (m_hooks.openActions && row < rowCount())
            m_hooks.openActions(this, subscriberAt(row));
    });
    connect(m_delegate, &ElSubscriberCardDelegate::nanoTapped, this, &ElSubscriberListPage::openNano);
    installPullToRefresh(m_view, [this] {
        if (m_source.refresh)
            m_source.refresh();
    });
    column->addWidget(m_view, 1);

    // The tour's anchors: stand-ins over the first card's painted parts, and the sort button.
    for (QWidget** anchor : {&m_cardAnchor, &m_optionsAnchor, &m_nanoAnchor}) {
        *anchor = new QWidget(m_view->viewport());
        (*anchor)->setAttribute(Qt::WA_TransparentForMouseEvents);
        (*anchor)->hide();
    }
    new GuideAnchor(u"subs.card"_s, m_cardAnchor);
    new GuideAnchor(u"subs.options"_s, m_optionsAnchor);
    new GuideAnchor(u"subs.nano"_s, m_nanoAnchor);
    new GuideAnchor(u"subs.tune"_s, m_sort);

    // Nano: the cards in view keep their radios read while the list is in sight; a scroll holds
    // new reads back until it rests.
    m_activity = new AnimationActivity(m_view->viewport(), AnimationActivity::Follows::page);
    // A change in either direction goes through the timer: rewatchNano() takes the watches when
    // the page is active and gives them back when it is not.
    connect(m_activity, &AnimationActivity::activeChanged, this, [this] { m_rewatch.start(); });
    // Zero delay and single shot: show, resize, scroll and render may all call start() in one turn
    // of the event loop, and one run follows after them.
    m_rewatch.setSingleShot(true);
    m_rewatch.setInterval(0);
    connect(&m_rewatch, &QTimer::timeout, this, [this] {
        rewatchNano();
        placeAnchors();
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (NanoReadingsNotifier* notifier = nanoNotifier())
            notifier->holdWhileScrolling();
        m_rewatch.start();
    });
    // Without the nanoReadings hook the delegate gets no content callback, so the cards have no
    // badge and their lower corner acts like the rest of the card.
    if (m_hooks.nanoReadings) {
        m_delegate->setNanoContent([this](const ElSubscriber& s) -> std::optional<NanoTileContent> {
            // Asked at each paint, so the badge follows the current notifier and target without a
            // copy that could grow stale.
            NanoReadingsNotifier* notifier = nanoNotifier();
            if (!notifier)
                return std::nullopt;
            return nanoBadgeContent(notifier, nanoTargetOf(s));
        });
        // The order matters. rewatchNano() compares targets by key alone and would keep a watch
        // whose key is unchanged, so the old watches are dropped first; then the focus and
        // addresses are reported, and the timer watches the cards in view anew.
        const auto targetsMoved = [this] {
            unwatchNano();
            syncNanoFocus();
            m_rewatch.start();
            m_view->viewport()->update();
        };
        connect(m_hooks.nanoReadings, &NanoReadingsSession::replaced, this, targetsMoved);
        connect(m_hooks.nanoReadings, &NanoReadingsSession::versionChanged, this, targetsMoved);
        if (m_hooks.nanoSettings)
            connect(m_hooks.nanoSettings, &NanoSettingsHolder::changed, this, targetsMoved);
    }
    if (m_hooks.installTour)
        m_hooks.installTour(this, elSubscribersCardTour());

    m_empty = new QLabel;
    m_empty->setObjectName(u"elListEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(appFont(14, 600));
    m_empty->setStyleSheet(u"color:%1;padding:48px 24px;"_s.arg(c.secondaryText.name()));
    column->addWidget(m_empty, 1);
    setBody(body);

    // Only the state is taken here, as the sourceChanged() at the end renders it. Later changes of
    // the shared choice, by this page or by others, arrive through the signal.
    if (m_hooks.filter) {
        m_filter = m_hooks.filter->state();
        connect(m_hooks.filter, &NavigationChoiceBase::changed, this, [this] {
            m_filter = m_hooks.filter->state();
            render();
        });
    }
    // With nothing stored, m_list keeps the prefs it started with.
    if (m_hooks.readPrefs)
        if (const std::optional<QString> stored = m_hooks.readPrefs())
            m_list.setPrefs(readElListPrefs(*stored));
    if (m_hooks.watchDebts)
        m_hooks.watchDebts(this, [this] {
            if (m_hooks.debts)
                m_list.setDebts(m_hooks.debts());
            render();
        });
    // Read once here as well, so that the first render has the debts whether or not watchDebts
    // calls back at once.
    if (m_hooks.debts)
        m_list.setDebts(m_hooks.debts());
    if (m_source.classifier)
        m_list.setClassifier(m_source.classifier);
    if (m_source.watch)
        m_source.watch(this, [this] { sourceChanged(); });
    // The cards read appColors() while painting, so a repaint makes them follow the theme. The
    // viewport is the context object, which ends the connection together with it.
    connect(
        &AppTheme::instance(), &AppTheme::themeChanged, m_view->viewport(), [this] { m_view->viewport()->update(); });
    sourceChanged();
}

ElSubscriberListPage::~ElSubscriberListPage()
{
    // The children hide while the base class tears them down, after the timer is gone: what they
    // signal then must not reach this page.
    if (m_activity)
        disconnect(m_activity, nullptr, this, nullptr);
    disconnect(m_view->verticalScrollBar(), nullptr, this, nullptr);
    m_rewatch.stop();
    // The notifier belongs to the readings session and not to the page, so watches left in place
    // would stay after the page is gone.
    unwatchNano();
}

// Each show starts the rewatch, as a hidden list gives up its watches; m_started lets the Nano
// settings be asked for on the first show alone.
void ElSubscriberListPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    m_rewatch.start();
    if (m_started)
        return;
    m_started = true;
    // After the first frame, while the list is still shown.
    QTimer::singleShot(0, this, [this] {
        if (m_hooks.loadNanoSettings && isVisible())
            m_hooks.loadNanoSettings(this);
    });
}

// A new height brings other cards into view, and a new width moves the painted parts the anchors
// cover.
void ElSubscriberListPage::resizeEvent(QResizeEvent* event)
{
    PageFrame::resizeEvent(event);
    m_rewatch.start();
}

// Fetched anew at each use and not kept, because the readings session can come to hold another
// notifier; null without the hook.
NanoReadingsNotifier* ElSubscriberListPage::nanoNotifier() const
{
    return m_hooks.nanoReadings ? &m_hooks.nanoReadings->notifier() : nullptr;
}

// Finds the Nano device to read for a subscriber, from the address of his session, the router, the
// scope and the settings. Gives nothing without a notifier or a router id; missing settings are
// passed on as nullopt for nanoTargetFor() to judge.
std::optional<NanoTarget> ElSubscriberListPage::nanoTargetOf(const ElSubscriber& subscriber) const
{
    const NanoReadingsNotifier* notifier = nanoNotifier();
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    if (!notifier || routerId.isEmpty())
        return std::nullopt;
    return nanoTargetFor(m_list.sessionIpOf(subscriber.userId), *notifier, routerId, m_hooks.nanoScope,
        m_hooks.nanoSettings ? m_hooks.nanoSettings->value() : std::nullopt, subscriber.userId);
}

// Tells the notifier which router this list is about and which address each user's session has. It
// covers all sessions and not just the cards in view, and waits until the settings have a value.
// It reads m_list, so it has to run after setSource().
void ElSubscriberListPage::syncNanoFocus()
{
    NanoReadingsNotifier* notifier = nanoNotifier();
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    if (!notifier || routerId.isEmpty() || !m_hooks.nanoSettings || !m_hooks.nanoSettings->value())
        return;
    notifier->setFocus(routerId, m_hooks.nanoScope);
    QList<NanoAddressOf> pairs;
    // A session without an address gives no pair; when no pair is left, nothing is reported at
    // all.
    for (const ElActiveSession& session : m_list.sessions())
        if (!session.ip.isEmpty())
            pairs.append({session.userId, session.ip});
    if (!pairs.isEmpty())
        notifier->reportTargets(pairs);
}

// Gives back all watches and forgets them. They go to m_nanoWatching, the notifier they were taken
// on, which may no longer be the one nanoNotifier() returns; if that one is gone, only the
// connections and tables are cleared. A second call finds the tables empty and does nothing.
void ElSubscriberListPage::unwatchNano()
{
    for (const QMetaObject::Connection& c : std::as_const(m_nanoHolders))
        disconnect(c);
    m_nanoHolders.clear();
    if (m_nanoWatching)
        for (const NanoTarget& target : std::as_const(m_nanoWatched))
            m_nanoWatching->unwatch(target);
    m_nanoWatched.clear();
    m_nanoWatching.clear();
}

// Makes the set of watched targets equal to that of the cards in view by taking the difference:
// what left is unwatched, what came is watched, and the rest is not touched. Moving from rows 2 to
// 7 to rows 3 to 8 thus releases row 2 and watches row 8, if both have targets of their own.
void ElSubscriberListPage::rewatchNano()
{
    // An inactive page counts as having no notifier, which leads to the release of all watches
    // below.
    NanoReadingsNotifier* notifier = m_activity && m_activity->isActive() ? nanoNotifier() : nullptr;
    if (notifier != m_nanoWatching)
        unwatchNano();
    if (!notifier || !m_view->isVisible() || rowCount() == 0) {
        unwatchNano();
        return;
    }
    m_nanoWatching = notifier;
    const QRect area = m_view->viewport()->rect();
    // Probes one pixel inside the top and bottom edges, at mid width. With rows of 120, a viewport
    // 600 high and a scroll of 300, the probes fall at 301 and 898 of the content, so rows 2 to 7.
    int first = m_view->indexAt(QPoint(area.center().x(), area.top() + 1)).row();
    int last = m_view->indexAt(QPoint(area.center().x(), area.bottom() - 1)).row();
    if (first < 0)
        first = 0;
    // A list shorter than the viewport has no card at the lower probe, and indexAt gives row -1:
    // three rows fill 360 of 600, so the last row becomes 2.
    if (last < 0)
        last = rowCount() - 1;
    // Keyed by target, so subscribers who share one are watched once; those without a target are
    // left out.
    QHash<QString, NanoTarget> wanted;
    for (int row = first; row <= last && row < rowCount(); ++row)
        if (const std::optional<NanoTarget> target = nanoTargetOf(subscriberAt(row)))
            wanted.insert(target->key(), *target);
    for (auto it = m_nanoWatched.begin(); it != m_nanoWatched.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // Unwatched before the erase, which would invalidate the iterator's value; the connection
        // is taken out of its table under the same key.
        notifier->unwatch(it.value());
        disconnect(m_nanoHolders.take(it.key()));
        it = m_nanoWatched.erase(it);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (m_nanoWatched.contains(it.key()))
            continue;
        notifier->watch(it.value());
        m_nanoWatched.insert(it.key(), it.value());
        // A new reading repaints the cards; the view paints only those in sight.
        m_nanoHolders.insert(it.key(),
            connect(notifier->readingHolder(it.key()), &NanoReadingHolder::changed, this,
                [this] { m_view->viewport()->update(); }));
    }
}

void ElSubscriberListPage::placeAnchors()
{
    const bool shown = rowCount() > 0 && m_view->isVisible();
    const QRect row = shown ? m_view->visualRect(m_model->index(0, 0)) : QRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect card = elcard::cardRect(row);
    const auto place = [&](QWidget* anchor, const QRect& r, bool on) {
        anchor->setGeometry(r);
        anchor->setVisible(on && r.intersects(m_view->viewport()->rect()));
    };
    place(m_cardAnchor, card, shown);
    place(m_optionsAnchor, elcard::optionsRect(card, rtl), shown);
    place(m_nanoAnchor, elcard::nanoRect(card, rtl), shown && m_hooks.nanoReadings);
}

// Opens the signal panel when the subscriber's Nano has a signal, else the setup page, with the
// same request apart from the session it names. Without a notifier or router id, or with a row out
// of range, the tap does nothing.
void ElSubscriberListPage::openNano(int row)
{
    NanoReadingsNotifier* notifier = nanoNotifier();
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    if (!notifier || routerId.isEmpty() || row < 0 || row >= rowCount())
        return;
    const ElSubscriber& s = subscriberAt(row);
    // User ids are compared in lower case, since the session may write the id differently from the
    // subscriber record.
    const QString id = s.userId.toLower();
    // A user may have several sessions: the panel is given the first and the setup page the last.
    // With sessions A and B the panel gets A's address and setup gets B's; with one session both
    // get the same, and with none the fields stay empty.
    const ElActiveSession* firstSession = nullptr;
    const ElActiveSession* lastSession = nullptr;
    for (const ElActiveSession& session : m_list.sessions())
        if (session.userId.toLower() == id) {
            if (!firstSession)
                firstSession = &session;
            lastSession = &session;
        }
    NanoSheetRequest request;
    request.scope = u"el"_s;
    request.routerId = routerId;
    request.username = s.userId;
    request.displayName = s.displayName.isEmpty() ? s.userId : s.displayName;
    request.target = nanoTargetOf(s);
    // A reading is looked up by the target's key, so without a target the request carries none.
    if (request.target)
        request.reading = notifier->readingFor(request.target->key());
    if (nanoHasSignal(*notifier, request.target)) {
        request.sessionAddress = firstSession ? firstSession->ip : QString();
        request.callerId = firstSession ? firstSession->mac : QString();
        pushPageOrPlaceholder(QString(routes::nanoPanel), appText(u"ar", "nano_signal_title"),
            appText(u"en", "nano_signal_title"), std::move(request));
    } else {
        request.sessionAddress = lastSession ? lastSession->ip : QString();
        request.callerId = lastSession ? lastSession->mac : QString();
        pushPageOrPlaceholder(QString(routes::nanoSetup), u"إعداد النانو"_s, u"Nano setup"_s, std::move(request));
    }
}

QString ElSubscriberListPage::text(const QString& arabic, const QString& english) const
{
    return pickByLanguage(m_lang, arabic, english);
}

// Goes from the row on screen through the model to the subscriber: if rows()[3].index is 120, the
// fourth card is subscribers()[120]. Nothing is checked here, so the caller must keep row below
// rowCount(). The reference lasts until m_list gets another source.
const ElSubscriber& ElSubscriberListPage::subscriberAt(int row) const
{
    return m_list.subscribers()[m_model->rows()[row].index];
}

int ElSubscriberListPage::rowCount() const
{
    return int(m_model->rows().size());
}

QString ElSubscriberListPage::headerText() const
{
    return m_headerTitle->text() + u' ' + m_headerCount->text();
}

// With the hook, set() signals the change, and the handler connected in the constructor stores the
// filter and renders; the comparison below then finds it equal and stops a second render. Without
// the hook this method does both itself.
void ElSubscriberListPage::setFilter(ElUsersFilter filter)
{
    if (m_hooks.filter)
        m_hooks.filter->set(filter); // its change renders
    if (filter == m_filter)
        return;
    m_filter = filter;
    render();
}

void ElSubscriberListPage::setQuery(const QString& query)
{
    // A call from outside fills the field, whose signal enters this method again with equal text;
    // that inner call skips this step, which ends the recursion, and the outer one then sets the
    // same query once more.
    if (m_search->text() != query)
        m_search->setText(query); // its change comes back here
    m_list.setQuery(query);
    render();
}

// Shows the prefs and stores them as text, in the form the constructor reads back through
// readElListPrefs().
void ElSubscriberListPage::applyPrefs(const ElListPrefs& prefs)
{
    m_list.setPrefs(prefs);
    render();
    if (m_hooks.writePrefs)
        m_hooks.writePrefs(writeElListPrefs(prefs));
}

// An empty plan shows the subscribers of all plans. Unlike the prefs, the choice is not written to
// storage here.
void ElSubscriberListPage::setPlan(const QString& plan)
{
    m_list.setPlan(plan);
    render();
}

QCoro::Task<> ElSubscriberListPage::openPlanSheet()
{
    // The page may be closed and destroyed while the sheet is open; after the co_await its members
    // may be reached only through this guard.
    QPointer<ElSubscriberListPage> guard(this);
    // The plans the subscribers hold, the most held first; the chosen one is tapped again to show all.
    QList<ElAccountType> plans;
    std::optional<ElAccountType> selected;
    for (const ElPlanCount& held : elPlanCounts(m_list.subscribers())) {
        ElAccountType plan;
        // Just the position in this sheet's list; the choice is carried by the name, which is all
        // that is read after the sheet closes.
        plan.accountIndex = plans.size();
        plan.accountName = held.plan;
        if (held.plan == m_list.plan())
            selected = plan;
        plans.append(plan);
    }
    auto picking = showPlanPicker(this, plans, text(u"الباقات"_s, u"Plans"_s), selected,
        selected ? text(
            u"اضغط الباقة المختارة مرة أخرى لعرض كل الباقات."_s, u"Tap the chosen plan again to show every plan."_s)
                 : QString());
    const std::optional<ElAccountType> chosen = co_await picking;
    if (!guard || !chosen)
        co_return;
    // The name is compared with the plan in force now, after the wait. Tapping the plan already
    // chosen gives an empty plan and so lifts the filter; another name replaces it.
    guard->setPlan(chosen->accountName == guard->list().plan() ? QString() : chosen->accountName);
}

// The sheet works on a copy of the prefs, so a cancel or a dismissal gives no value and changes
// and stores nothing.
QCoro::Task<> ElSubscriberListPage::openSortSheet()
{
    QPointer<ElSubscriberListPage> guard(this);
    auto shown = showElSortSheet(this, m_list.prefs(), m_lang);
    const std::optional<ElListPrefs> chosen = co_await shown;
    if (guard && chosen)
        guard->applyPrefs(*chosen);
}

// Takes the source's present data and shows it. The lists are set first, because both the prepared
// work and syncNanoFocus() build on what m_list holds; missing callbacks count as empty lists, and
// a null prepared pointer is skipped.
void ElSubscriberListPage::sourceChanged()
{
    m_list.setSource(m_source.subscribers ? m_source.subscribers() : QList<ElSubscriber>(),
        m_source.sessions ? m_source.sessions() : QList<ElActiveSession>());
    if (m_source.prepared)
        if (const std::shared_ptr<const ElListPrepared> prepared = m_source.prepared())
            m_list.adopt(*prepared);
    syncNanoFocus();
    render();
}

// Brings the whole page in line with m_list and m_filter; it can be called at any time after
// construction and repeats without harm to the rows.
void ElSubscriberListPage::render()
{
    m_list.setFilter(m_filter);
    const QDateTime now = appClock().now();
    const QList<ElListRow>& rows = m_list.rows(now);
    // A model reset drops the press in progress and makes the view lay out again, so it is done
    // only when m_list reports a new build. The other renders refresh just the counts, header and
    // empty text.
    if (m_list.builds() != m_shownBuild) {
        m_shownBuild = m_list.builds();
        m_model->setRows(rows);
        m_rewatch.start();
    }
    renderCounts();

    const AppColors& c = appColors();
    const QColor tone = elFilterColor(m_filter);
    // Sized in device pixels and then told the ratio, so the icon stays sharp: at a ratio of 2 it
    // is 44 by 44 pixels, drawn in a 22 by 22 space.
    QPixmap icon(QSize(22, 22) * devicePixelRatioF());
    icon.setDevicePixelRatio(devicePixelRatioF());
    icon.fill(Qt::transparent);
    {
        // The braces end the painter before the pixmap is given to the label.
        QPainter p(&icon);
        paintIcon(p, QRectF(0, 0, 22, 22), elFilterIcon(m_filter), tone, 20);
    }
    m_headerIcon->setPixmap(icon);
    m_headerTitle->setText(elFilterLabel(m_filter, m_lang));
    m_headerTitle->setStyleSheet(u"color:%1;"_s.arg(tone.name()));
    m_headerCount->setText(u"(%1)"_s.arg(rows.size()));
    // The cast relies on the constructor, which puts an ElSortButton in both button members; the
    // type is local to these sources, so the members hold its base class.
    static_cast<ElSortButton*>(m_sort)->setMarked(!m_list.prefs().isDefault());
    if (m_planButton)
        static_cast<ElSortButton*>(m_planButton)->setMarked(!m_list.plan().isEmpty());

    const bool empty = rows.isEmpty();
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
    if (empty) {
        // An empty source is told apart from a list emptied by filter or search. Without
        // subscribers, loading comes before the failure message; with some, the text is that
        // nothing matched, even during a refresh.
        const bool none = m_list.subscribers().isEmpty();
        const QString message = m_source.message ? m_source.message() : QString();
        if (none && m_source.busy && m_source.busy())
            m_empty->setText(text(u"جارٍ تحميل المشتركين…"_s, u"Loading subscribers…"_s));
        else if (none && !message.isEmpty())
            m_empty->setText(message); // the session's failure: pull to try again
        else
            m_empty->setText(translate("no_results"));
    }
    Q_UNUSED(c);
}

// Two orders meet here: the chips stand in kElFilterChipOrder, while the counts are indexed by the
// filter's enum value. A filter shown as a chip must therefore have a value from 0 to 7, and a new
// one beyond that needs a larger array.
void ElSubscriberListPage::renderCounts()
{
    const std::array<qint64, 8> counts = m_list.counts(appClock().now());
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const ElUsersFilter f = kElFilterChipOrder[size_t(i)];
        m_chips[i]->setText(u"%1  %2"_s.arg(elFilterLabel(f, m_lang)).arg(counts[size_t(f)]));
        m_chips[i]->setSelected(f == m_filter);
    }
}

// The sort sheet ----------------------------------------------------------------------------------

ElSortSheet::ElSortSheet(const ElListPrefs& prefs, const QString& language, QWidget* parent) : QWidget(parent)
{
    // The sheet edits its own copy, m_working; the list keeps its prefs until apply sends that
    // copy out.
    const AppColors& c = appColors();
    const auto tr = [&language](const QString& ar, const QString& en) { return pickByLanguage(language, ar, en); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 10, 18, 18);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* tune = new IconLabel(Icon::tune, 22);
    tune->setColor(c.accent);
    header->addWidget(tune);
    header->addWidget(elListText(appText(language, "sort_filter"), 17, 800, c.text), 1);
    auto* reset = new QPushButton(appText(language, "reset"));
    reset->setCursor(Qt::PointingHandCursor);
    reset->setFont(appFont(13, 700));
    reset->setStyleSheet(
        u"QPushButton{background:transparent;border:none;color:%1;padding:4px 8px;}"
        "QPushButton:disabled{color:%2;}"_s.arg(c.error.name(), style::withAlpha(c.error, 0.35).name(QColor::HexArgb)));
    // Resets only the copy in the sheet; the defaults still have to be applied.
    connect(reset, &QPushButton::clicked, this, [this] { setWorking({}); });
    header->addWidget(reset);
    m_reset = reset;
    column->addLayout(header);
    column->addWidget(elListDivider());

    column->addWidget(elListText(tr(u"الترتيب حسب الانتهاء"_s, u"Sort by expiry"_s), 13, 700, c.secondaryText));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    m_asc = new PppSortTile(tr(u"الأقرب انتهاءً"_s, u"Earliest first"_s), Icon::arrowUpward, c.success);
    m_desc = new PppSortTile(tr(u"الأبعد انتهاءً"_s, u"Latest first"_s), Icon::arrowDownward, c.amber);
    connect(m_asc, &QAbstractButton::clicked, this, [this] { tapOrder(ElListPrefs::ExpirySort::asc); });
    connect(m_desc, &QAbstractButton::clicked, this, [this] { tapOrder(ElListPrefs::ExpirySort::desc); });
    tiles->addWidget(m_asc, 1);
    tiles->addWidget(m_desc, 1);
    column->addLayout(tiles);
    column->addWidget(elListDivider());

    m_byPlan = new PppSortSwitch(Icon::category, c.accent, tr(u"ترتيب حسب الباقة"_s, u"Sort by plan"_s),
        tr(u"يجمع مشتركي كل باقة معاً"_s, u"Groups each plan's subscribers together"_s));
    // The new value comes from m_working and not from the switch, and setWorking() then sets the
    // switch from it, so the two cannot drift apart.
    connect(m_byPlan, &PppSortSwitch::changed, this, [this] {
        ElListPrefs p = m_working;
        p.byPlan = !p.byPlan;
        setWorking(p);
    });
    column->addWidget(m_byPlan);
    column->addWidget(elListDivider());
    m_debtors = new PppSortSwitch(Icon::payments, c.error, tr(u"المدينون فقط"_s, u"Debtors only"_s),
        tr(u"يعرض فقط من عليهم دين في شاشة الديون"_s, u"Shows only those who owe on the debts screen"_s));
    connect(m_debtors, &PppSortSwitch::changed, this, [this] {
        ElListPrefs p = m_working;
        p.debtorsOnly = !p.debtorsOnly;
        setWorking(p);
    });
    column->addWidget(m_debtors);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* cancel = elSheetButton(appText(language, "cancel"), false);
    auto* apply = elSheetButton(u"✓  "_s + appText(language, "apply"), true);
    apply->setObjectName(u"elSortApply"_s);
    connect(cancel, &QAbstractButton::clicked, this, &ElSortSheet::cancelled);
    connect(apply, &QAbstractButton::clicked, this, [this] { emit applied(m_working); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply, 2);
    m_apply = apply;
    column->addSpacing(6);
    column->addLayout(buttons);
    // Comes last because setWorking() uses the tiles, the switches and the reset button.
    setWorking(prefs);
}

// Tapping the chosen order takes it away, so two tiles give three states: from none, a tap on
// earliest gives asc, then one on latest gives desc, and latest again gives none.
void ElSortSheet::tapOrder(ElListPrefs::ExpirySort order)
{
    ElListPrefs p = m_working;
    p.sort = p.sort == order ? ElListPrefs::ExpirySort::none : order;
    setWorking(p);
}

// The one place where m_working changes: it stores the prefs and then sets all controls from them.
// Reset is enabled only when there is something to reset.
void ElSortSheet::setWorking(const ElListPrefs& prefs)
{
    m_working = prefs;
    m_asc->setSelected(prefs.sort == ElListPrefs::ExpirySort::asc);
    m_desc->setSelected(prefs.sort == ElListPrefs::ExpirySort::desc);
    m_byPlan->setValue(prefs.byPlan);
    m_debtors->setValue(prefs.debtorsOnly);
    m_reset->setEnabled(!prefs.isDefault());
}

// Shows the sheet and waits for the choice; nullopt means the prefs stay as they are. The
// parameters are taken by value because a coroutine keeps its own copies of those, while a
// reference could dangle after the wait.
QCoro::Task<std::optional<ElListPrefs>> showElSortSheet(QWidget* context, ElListPrefs prefs, QString language)
{
    auto* sheet = new ElSortSheet(prefs, language);
    sheet->setLayoutDirection(textDirectionOf(language));
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    frame->setLayoutDirection(textDirectionOf(language));
    frame->setContent(sheet);
    // The choice travels as the route's result inside a QVariant, while cancel closes the route
    // without one.
    QObject::connect(sheet, &ElSortSheet::applied, sheet,
        [sheet](const ElListPrefs& chosen) { closeRoute(sheet, QVariant::fromValue(chosen)); });
    QObject::connect(sheet, &ElSortSheet::cancelled, sheet, [sheet] { closeRoute(sheet); });
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    // Covers both ways of leaving without a choice: no result at all, and a result that holds no
    // prefs.
    if (!result || !result->canConvert<ElListPrefs>())
        co_return std::nullopt;
    co_return result->value<ElListPrefs>();
}

} // namespace orvex
