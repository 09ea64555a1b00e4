#include "app/sectors/ui/sector_fix_screen.h"

#include "app/base/detach.h"
#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/page_frames.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/sectors/sector_fix_request.h"
#include "app/sectors/sector_fix_state.h"
#include "app/sectors/sector_fix_views.h"
#include "app/sectors/ui/sector_fix_cards.h"
#include "app/sectors/ui/sector_fix_pieces.h"
#include "app/sectors/ui/sector_fix_sheets.h"
#include "app/sectors/ui/sector_pieces.h"
#include "app/sectors/ui/sectors_style.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace orvex {

namespace sv = sectorview;
namespace sui = sectorui;

namespace {

SectorFixScreenState* fixStateOf(AppController* controller, const SectorFixRequest& request)
{
    QPointer<AppController> guard(controller);
    const bool collector = controller && controller->state().user && controller->state().user->isCollector();
    return new SectorFixScreenState(
        request.id, request.name, request.ip,
        [guard]() -> std::shared_ptr<BackendClient> { return guard ? guard->session().client() : nullptr; },
        [] { return LanguageScope::current().code(); }, collector, appClock());
}

ToastType toastTypeOf(SectorToast kind)
{
    switch (kind) {
    case SectorToast::success:
        return ToastType::success;
    case SectorToast::info:
        return ToastType::info;
    case SectorToast::warning:
        return ToastType::warning;
    case SectorToast::error:
        break;
    }
    return ToastType::error;
}

class ModePill final : public QWidget
{
public:
    ModePill(const QString& label, const QColor& colour) : m_label(label), m_colour(colour)
    {
        setObjectName(u"sf-mode"_s);
        setAccessibleName(label);
        setFixedHeight(26);
        setFixedWidth(QFontMetrics(appFont(11.5, 800)).horizontalAdvance(label) + 34);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(style::withAlpha(m_colour, 0.12));
        p.setPen(QPen(style::withAlpha(m_colour, 0.40), 1));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const auto place = [this](int left, int w) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
        };
        const QRect dot = place(9, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_colour, 0.3));
        p.drawEllipse(QPointF(dot.center().x() + 0.5, height() / 2.0), 5, 5);
        p.setBrush(m_colour);
        p.drawEllipse(QPointF(dot.center().x() + 0.5, height() / 2.0), 3, 3);
        p.setFont(appFont(11.5, 800));
        p.setPen(m_colour);
        p.drawText(place(24, width() - 30), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    QColor m_colour;
};

class TabButton final : public QAbstractButton
{
public:
    TabButton(const QString& label, bool selected) : m_selected(selected)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        setFixedWidth(QFontMetrics(appFont(13, 800)).horizontalAdvance(label) + 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            p.setBrush(style::withAlpha(c.accent, 0.18));
            p.setPen(QPen(style::withAlpha(c.accent, 0.55), 1));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        p.setFont(appFont(13, m_selected ? 800 : 600));
        p.setPen(m_selected ? c.accent : c.secondaryText);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_selected;
};

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The tapped control may be inside: it goes once its click has returned.
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            delete inner;
        } else {
            delete item;
        }
    }
}

} // namespace

SectorFixScreen::SectorFixScreen(AppController* controller, const SectorFixRequest& request, QWidget* parent)
    : SectorFixScreen(fixStateOf(controller, request), parent)
{ }

SectorFixScreen::SectorFixScreen(SectorFixScreenState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(u"SectorFix"_s);
    m_state->setParent(this);
    QPointer<SectorFixScreen> self(this);
    SectorFixScreenState::Confirmations confirm;
    confirm.applySheet = [self](ApplyChangeRequest r) -> QCoro::Task<std::optional<ApplyChangeResult>> {
        if (!self)
            co_return std::nullopt;
        auto shown = sui::showApplyChangeSheet(self, std::move(r), self->language());
        co_return co_await shown;
    };
    confirm.undoDialog = [self](SectorChangeEntry e) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto shown = sui::showUndoDialog(self, std::move(e), self->language());
        co_return co_await shown;
    };
    confirm.scanSheet = [self](ScanSheetRequest r) -> QCoro::Task<std::optional<ScanSettings>> {
        if (!self)
            co_return std::nullopt;
        auto shown = sui::showScanSettingsSheet(self, std::move(r), self->language());
        co_return co_await shown;
    };
    m_state->setConfirmations(std::move(confirm));
    buildFrame();
    connect(m_state, &SectorFixScreenState::changed, this, [this] { rebuild(); });
    connect(m_state, &SectorFixScreenState::jobChanged, this, [this] { refreshJobParts(); });
    connect(m_state, &SectorFixScreenState::toast, this,
        [](const QString& text, SectorToast kind) { showToast(text, toastTypeOf(kind)); });
    connect(m_state, &SectorFixScreenState::tabRequested, this, [this](int tab) { selectTab(tab); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { rebuild(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
    m_activity = new AnimationActivity(this, AnimationActivity::Follows::page);
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) { m_state->setShown(active); });
    m_state->setShown(m_activity->isActive());
    rebuild();
}

SectorFixScreen::~SectorFixScreen() = default;

QString SectorFixScreen::language() const
{
    return LanguageScope::current().code();
}

void SectorFixScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<SectorFixScreen>(this)] {
            if (self)
                self->m_state->start();
        },
        Qt::QueuedConnection);
}

void SectorFixScreen::buildFrame()
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setMinimumHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 6, 12, 6);
    barRow->setSpacing(6);
    barRow->addWidget(new PageBackButton, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    m_title = plainTextLabel(QString(), 18, 900, c.text);
    m_title->setObjectName(u"sf-title"_s);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_title);
    m_address = plainTextLabel(QString(), 11.5, 600, c.secondaryText);
    m_address->setObjectName(u"sf-address"_s);
    titles->addWidget(m_address);
    barRow->addLayout(titles, 1);
    m_pillSlot = new QWidget;
    auto* pillRow = new QHBoxLayout(m_pillSlot);
    pillRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(m_pillSlot, 0, Qt::AlignVCenter);
    column->addWidget(bar);

    m_body = new QStackedWidget;
    m_loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    auto* spinner = new CircularSpinner(30, 2.4);
    spinner->setObjectName(u"sf-fix-loading"_s);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_loading->setProperty("sfLoadingText", true);
    QLabel* reading = wrappedTextLabel(QString(), 13, 600, c.secondaryText);
    reading->setObjectName(u"sf-fix-loading-text"_s);
    reading->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(reading);
    loadingColumn->addStretch(2);
    m_body->addWidget(m_loading);
    m_errorPage = new QWidget;
    auto* errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_errorPage);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"sf-fix-list"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(style::kPagePadding, 6, style::kPagePadding, 24);
    m_list->setSpacing(10);
    m_header = new QVBoxLayout;
    m_header->setSpacing(10);
    m_list->addLayout(m_header);
    m_jobSlot = new QWidget;
    m_jobSlot->setObjectName(u"sf-job-slot"_s);
    auto* jobColumn = new QVBoxLayout(m_jobSlot);
    jobColumn->setContentsMargins(0, 0, 0, 0);
    m_jobSlot->setMaximumHeight(0);
    m_list->addWidget(m_jobSlot);
    m_notice = new QVBoxLayout;
    m_list->addLayout(m_notice);
    m_barSlot = new QVBoxLayout;
    m_list->addLayout(m_barSlot);
    m_page = new QVBoxLayout;
    m_page->setSpacing(10);
    m_list->addLayout(m_page);
    m_list->addStretch(1);
    m_scroll->setWidget(m_content);
    m_body->addWidget(m_scroll);
    column->addWidget(m_body, 1);

    QScrollBar* vertical = m_scroll->verticalScrollBar();
    connect(vertical, &QScrollBar::sliderPressed, this,
        [this] { m_state->debouncer().onScroll(InteractionDebouncer::Scroll::start); });
    connect(vertical, &QScrollBar::sliderReleased, this,
        [this] { m_state->debouncer().onScroll(InteractionDebouncer::Scroll::end); });
    connect(vertical, &QScrollBar::valueChanged, this, [this, vertical](int value) {
        if (m_restoring)
            return;
        m_state->debouncer().onScroll(InteractionDebouncer::Scroll::update);
        if (value > vertical->maximum() - 500)
            appendRows(kRowBatch);
        placePinnedBar();
    });
}

void SectorFixScreen::selectTab(int tab)
{
    if (tab == m_tab || tab < 0 || tab > 3)
        return;
    m_tab = tab;
    if (!m_state->diagnosis())
        return;
    // The page starts at the tab bar: the header stays scrolled away when it was.
    const int barTop = m_inflowBar ? m_inflowBar->mapTo(m_content, QPoint(0, 0)).y() : 0;
    const bool pinned = m_scroll->verticalScrollBar()->value() > barTop;
    rebuild();
    if (pinned) {
        m_restoring = true;
        m_scroll->verticalScrollBar()->setValue(barTop + 1);
        m_restoring = false;
        placePinnedBar();
    }
}

bool SectorFixScreen::tabBarPinned() const
{
    return m_pinnedBar && m_pinnedBar->isVisible();
}

QWidget* SectorFixScreen::buildTabBar()
{
    const QString lang = language();
    // The tabs scroll sideways when the four do not fit.
    auto* bar = new QScrollArea;
    bar->setObjectName(u"sf-tabs"_s);
    bar->setFrameShape(QFrame::NoFrame);
    bar->setWidgetResizable(true);
    bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setFixedHeight(46);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, appColors().pageBackground);
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
    auto* strip = new QWidget;
    strip->setPalette(pal);
    strip->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(4);
    const QStringList labels = sv::tabLabels(*m_state->diagnosis(), lang);
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new TabButton(labels[i], i == m_tab);
        tab->setObjectName(u"sf-tab-%1"_s.arg(i));
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            QMetaObject::invokeMethod(
                this, [this, i] { selectTab(i); }, Qt::QueuedConnection);
        });
        row->addWidget(tab);
    }
    row->addStretch(1);
    bar->setWidget(strip);
    return bar;
}

void SectorFixScreen::refreshPill()
{
    clearLayout(m_pillSlot->layout());
    const std::optional<SectorDiagnosis>& d = m_state->diagnosis();
    if (!d)
        return;
    const sv::Line label = sv::readingModeLabel(
        sv::readingMode(*d, m_state->followedJob().has_value(), m_state->refreshError()), language());
    m_pillSlot->layout()->addWidget(new ModePill(label.text, sui::roleColor(label.role)));
}

void SectorFixScreen::refreshJobParts()
{
    ++m_jobRedraws;
    refreshPill();
    refreshJobSlot();
    for (QAbstractButton* button : m_content->findChildren<QAbstractButton*>(u"sf-scan-button"_s))
        button->setEnabled(!m_state->followedJob());
    if (m_tab == 3 && m_state->diagnosis())
        buildTabPage();
}

void SectorFixScreen::refreshJobSlot()
{
    const std::optional<SectorFixJob>& job = m_state->followedJob();
    auto* slotColumn = static_cast<QVBoxLayout*>(m_jobSlot->layout());
    const bool hadPanel = slotColumn->count() > 0;
    if (auto* running = m_jobSlot->findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly)) {
        running->stop();
        delete running;
    }
    const bool animate = !reducedMotion() && animationsEnabledFor(this) && isVisible();
    // The slot's height moves between nothing and the panel's own over 200 ms.
    const auto resize = [this, animate](bool grow, std::function<void()> done) {
        if (!animate) {
            m_jobSlot->setMaximumHeight(grow ? QWIDGETSIZE_MAX : 0);
            done();
            return;
        }
        const int from = grow ? 0 : m_jobSlot->height();
        auto* animation = new QVariantAnimation(m_jobSlot);
        animation->setDuration(200);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, m_jobSlot, [this, grow, from](const QVariant& v) {
            const int full = grow ? m_jobSlot->layout()->sizeHint().height() : from;
            m_jobSlot->setMaximumHeight(int(full * (grow ? v.toDouble() : 1 - v.toDouble())));
        });
        connect(animation, &QVariantAnimation::finished, m_jobSlot, [this, grow, done] {
            m_jobSlot->setMaximumHeight(grow ? QWIDGETSIZE_MAX : 0);
            done();
        });
        animation->start();
    };
    if (job && m_state->diagnosis()) {
        clearLayout(slotColumn);
        slotColumn->addWidget(
            sui::jobPanel(*job, m_state->diagnosis()->isUbnt(), appClock().now().toSecsSinceEpoch(), language()));
        if (hadPanel)
            m_jobSlot->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            resize(true, [] {});
    } else if (hadPanel) {
        resize(false, [this] { clearLayout(m_jobSlot->layout()); });
    }
}

void SectorFixScreen::rebuild()
{
    ++m_fullRedraws;
    const AppColors& c = appColors();
    const QString lang = language();
    const SectorFixScreenState& s = *m_state;
    setLayoutDirection(sui::directionOf(lang));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c.pageBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);

    m_title->setText(s.name().isEmpty() ? s.ip() : s.name());
    m_title->setText(isolatedName(
        QFontMetrics(m_title->font())
            .elidedText(s.name().isEmpty() ? s.ip() : s.name(), Qt::ElideRight, std::max(120, width() - 190))));
    m_title->setAlignment(Qt::AlignVCenter | startAlignment(sui::directionOf(lang)));
    m_address->setText(s.ip());
    readLeftToRight(m_address, sui::directionOf(lang));
    refreshPill();

    if (!s.diagnosis()) {
        if (s.loading()) {
            m_loading->findChild<QLabel*>(u"sf-fix-loading-text"_s)
                ->setText(sui::pick(lang, u"قراءة السكتر…"_s, u"Reading the sector…"_s));
            m_body->setCurrentWidget(m_loading);
        } else {
            clearLayout(m_errorPage->layout());
            m_errorPage->layout()->addWidget(sectorMessageState(
                Icon::cloudOff, s.errorText(), sectorstyle::red(), lang, [this] { m_state->retryFirstRead(); }));
            m_body->setCurrentWidget(m_errorPage);
        }
        return;
    }
    const SectorDiagnosis& d = *s.diagnosis();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_content->setUpdatesEnabled(false);
    clearLayout(m_header);
    m_header->addWidget(sui::healthHeader(d, m_shownScore, lang));
    m_shownScore = d.health;
    const QList<SectorRadioBrief> ifaces = sv::qualifyingInterfaces(d);
    if (ifaces.size() > 1)
        m_header->addWidget(sui::interfaceStrip(
            ifaces, d.iface.name, [this](const QString& name) { m_state->pickInterface(name); }, lang));
    clearLayout(m_notice);
    if (!s.refreshError().isEmpty())
        m_notice->addWidget(sui::noticeRow(
            sectorstyle::red(), Icon::cloudOff,
            s.refreshError() + sui::pick(lang, u" تُعرض آخر قراءة ("_s, u" Showing the last reading ("_s)
                + s.lastReadText() + u")."_s,
            sui::pick(lang, u"أعد المحاولة"_s, u"Try again"_s), [this] { m_state->retryRefresh(); }, lang));
    if (m_pinnedBar) {
        m_pinnedBar->hide();
        m_pinnedBar->deleteLater();
    }
    clearLayout(m_barSlot);
    m_inflowBar = buildTabBar();
    m_barSlot->addWidget(m_inflowBar);
    m_pinnedBar = buildTabBar();
    m_pinnedBar->setParent(m_scroll);
    m_pinnedBar->hide();
    refreshJobSlot();
    buildTabPage();
    m_content->setUpdatesEnabled(true);
    m_body->setCurrentWidget(m_scroll);
    m_restoring = true;
    m_content->adjustSize();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_restoring = false;
    placePinnedBar();
}

void SectorFixScreen::buildTabPage()
{
    const AppColors& c = appColors();
    const QString lang = language();
    const SectorFixScreenState& s = *m_state;
    const SectorDiagnosis& d = *s.diagnosis();
    clearLayout(m_page);
    m_rows = nullptr;
    m_builtRows = 0;
    QPointer<SectorFixScreen> self(this);
    const auto toFrequencyTab = [self] {
        if (self)
            self->selectTab(SectorFixScreenState::kFrequencyTab);
    };
    const auto applyFix = [self](SectorFix fix) {
        if (self)
            detach(self->m_state->applyFix(std::move(fix)));
    };
    const auto move = [self](qint64 f) {
        if (self)
            detach(self->m_state->changeFrequency(f));
    };
    switch (m_tab) {
    case 0: {
        const bool cause = sv::showsCauseCard(d);
        if (cause)
            m_page->addWidget(sui::likelyCauseCard(
                *d.plan,
                [self](SectorPlanStep step) {
                    if (self)
                        detach(self->m_state->runStep(std::move(step)));
                },
                lang));
        else if (sv::showsAllClear(d))
            m_page->addWidget(sui::allClearCard(d.settling, lang));
        if (sv::showsFixAll(d)) {
            auto* all = new sui::Button(sui::Button::Kind::filled, sv::fixAllLabel(d, lang), c.accent, Icon::doneAll);
            all->setObjectName(u"sf-fix-all"_s);
            all->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(all, &QAbstractButton::clicked, this, [self] {
                if (self)
                    detach(self->m_state->fixAll());
            });
            m_page->addWidget(all);
        }
        QList<SectorIssue> notes;
        for (const SectorIssue& issue : d.findings) {
            if (!sv::isSerious(issue.sev)) {
                notes.append(issue);
                continue;
            }
            std::function<void()> fix;
            if (issue.fix)
                fix = [applyFix, f = *issue.fix] { applyFix(f); };
            std::function<void()> scan;
            if (issue.action == u"scan")
                scan = toFrequencyTab;
            QWidget* card = sui::issueCard(issue, d.readAt, sv::issueIsFixOnly(d, issue), fix, scan, lang);
            card->setObjectName(u"finding-"_s + issue.id);
            m_page->addWidget(card);
        }
        if (!notes.isEmpty())
            m_page->addWidget(new sui::NotesList(notes, d.readAt, applyFix, toFrequencyTab, lang));
        QLabel* footer = wrappedTextLabel(sv::footerLine(s.lastReadText(), lang), 11, 500, c.secondaryText);
        footer->setObjectName(u"sf-footer"_s);
        footer->setAlignment(Qt::AlignCenter);
        m_page->addWidget(footer);
        break;
    }
    case 1:
        if (s.clientItems().isEmpty()) {
            m_page->addWidget(sectorMessageState(Icon::people,
                sui::pick(lang, u"لا يوجد مشتركون متصلون بهذا السكتر الآن."_s,
                    u"No clients are connected to this sector right now."_s),
                c.secondaryText, lang));
            break;
        }
        if (s.chosenIface().isEmpty()) {
            QLabel* note = sui::text(
                sui::pick(lang, u"الإشارة وCCQ وSNR من قراءات آخر 3 دقائق، فلا تقفز مع كل قراءة."_s,
                    u"Signal, CCQ and SNR are over the last 3 minutes of readings, so they do not jump with every read."_s),
                11.5, 500, c.secondaryText, lang);
            note->setObjectName(u"sf-clients-note"_s);
            m_page->addWidget(note);
        }
        m_rows = new QVBoxLayout;
        m_rows->setSpacing(10);
        m_page->addLayout(m_rows);
        appendRows(kRowBatch);
        break;
    case 2: {
        const std::optional<SectorScan>& scan = s.shownScan();
        const bool fresh = scan && !sv::scanIsStale(scan);
        const qint64 current = d.iface.frequency;
        if (std::any_of(
                d.findings.cbegin(), d.findings.cend(), [](const SectorIssue& i) { return i.id == u"off-grid"; }))
            m_page->addWidget(sui::noticeRow(sectorstyle::amber(), Icon::warning,
                sui::pick(lang, u"التردد الحالي خارج الشبكة القياسية."_s,
                    u"The current frequency is off the standard grid."_s),
                QString(), {}, lang));
        m_page->addWidget(sui::scanCard(
            scan, s.scanAgeText(), s.followedJob().has_value(),
            [self] {
                if (self)
                    detach(self->m_state->startScan());
            },
            lang));
        if (fresh) {
            m_page->addWidget(scan->scope == u"current" ? sui::currentFrequencyCard(*scan, move, lang)
                                                        : sui::adviceCard(*scan, current, s.scanAgeText(), move, lang));
            if (!scan->errors.isEmpty()) {
                auto* errors = new QWidget;
                auto* errorColumn = new QVBoxLayout(errors);
                errorColumn->setContentsMargins(0, 0, 0, 0);
                for (const QString& e : scan->errors)
                    errorColumn->addWidget(
                        sui::badge(e, sectorstyle::amber(), Icon::warning), 0, startAlignment(sui::directionOf(lang)));
                m_page->addWidget(errors);
            }
        }
        if (!d.tower.isEmpty())
            m_page->addWidget(sui::towerFrequencyCard(d, appClock().now().toSecsSinceEpoch(), lang));
        if (fresh && scan->scope != u"current") {
            m_page->addWidget(sui::sectionTitle(sui::pick(lang, u"خريطة الطيف"_s, u"Spectrum map"_s), lang));
            m_page->addWidget(
                sui::spectrumMapCard(*scan, current, sv::spectrumSpan(current, d.iface.channelWidth), lang));
        }
        if (fresh && !scan->ranking.isEmpty()) {
            m_page->addWidget(sui::sectionTitle(sui::pick(lang, u"ترتيب الترددات"_s, u"Frequencies ranked"_s), lang));
            const std::optional<qint64> suggested = sv::suggestedFrequency(scan);
            const int shown = sv::rankingShownCount(int(scan->ranking.size()), s.rankingExpanded());
            for (int i = 0; i < shown; ++i) {
                const FrequencyRank& r = scan->ranking[i];
                const bool isCurrent = r.freq == current;
                std::function<void()> tap;
                if (!isCurrent)
                    tap = [move, f = r.freq] { move(f); };
                m_page->addWidget(sui::rankRow(r, isCurrent, scan->best && scan->best->freq == r.freq,
                    suggested && *suggested == r.freq, tap, lang));
            }
            if (shown < scan->ranking.size()) {
                auto* all = new sui::Button(sui::Button::Kind::text,
                    sui::pick(lang, u"عرض كل الترددات (%1)"_s, u"Show every frequency (%1)"_s)
                        .arg(scan->ranking.size()),
                    c.accent);
                all->setObjectName(u"sf-rank-all"_s);
                connect(all, &QAbstractButton::clicked, this, [self] {
                    if (self)
                        self->m_state->setRankingExpanded(true);
                });
                m_page->addWidget(all, 0, Qt::AlignHCenter);
            }
        }
        break;
    }
    default:
        if (s.changeItems().isEmpty()) {
            m_page->addWidget(sectorMessageState(Icon::history,
                sui::pick(
                    lang, u"لا توجد عمليات على هذا السكتر بعد."_s, u"Nothing has been done on this sector yet."_s),
                c.secondaryText, lang));
            break;
        }
        m_rows = new QVBoxLayout;
        m_rows->setSpacing(0);
        m_page->addLayout(m_rows);
        appendRows(kRowBatch);
        break;
    }
}

void SectorFixScreen::appendRows(int count)
{
    if (!m_rows || !m_state->diagnosis())
        return;
    const SectorFixScreenState& s = *m_state;
    const SectorDiagnosis& d = *s.diagnosis();
    const QString lang = language();
    QPointer<SectorFixScreen> self(this);
    if (m_tab == 1) {
        const int end = std::min<int>(int(s.clientItems().size()), m_builtRows + count);
        for (int i = m_builtRows; i < end; ++i)
            m_rows->addWidget(sui::clientRow(s.clientItems()[i], d.isUbnt(), d.airos, lang));
        m_builtRows = end;
    } else if (m_tab == 3) {
        const QList<ChangeLogItem>& items = s.changeItems();
        const int end = std::min<int>(int(items.size()), m_builtRows + count);
        const bool jobFollowed = s.followedJob().has_value();
        for (int i = m_builtRows; i < end; ++i) {
            std::function<void()> undo;
            if (!jobFollowed && items[i].entry.canRevert)
                undo = [self, entry = items[i].entry] {
                    if (self)
                        detach(self->m_state->revertChange(entry));
                };
            m_rows->addWidget(sui::changeLogRow(items[i], i == 0, i == items.size() - 1, undo, lang));
        }
        m_builtRows = end;
    }
}

void SectorFixScreen::placePinnedBar()
{
    if (!m_pinnedBar || !m_inflowBar)
        return;
    const int top = m_inflowBar->mapTo(m_content, QPoint(0, 0)).y();
    const bool pin = m_scroll->verticalScrollBar()->value() > top;
    const QRect viewport = m_scroll->viewport()->geometry();
    m_pinnedBar->setGeometry(viewport.left() + style::kPagePadding, viewport.top(),
        viewport.width() - 2 * style::kPagePadding, m_inflowBar->height());
    m_pinnedBar->setVisible(pin);
    if (pin)
        m_pinnedBar->raise();
}

void SectorFixScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePinnedBar();
}

} // namespace orvex
