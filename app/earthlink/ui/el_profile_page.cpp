/*
 * Builds a page of three sections, for the language, the account and the link to the other
 * account, out of callbacks given in Hooks and one affiliate row. The callbacks are asked again at
 * each render(), while m_affiliate is fetched by load() and kept between renders. A watch
 * callback, a theme change and a successful fetch each lead to a full rebuild. load() and
 * unlinkAccount() are coroutines that may outlive the page, so both check a QPointer after their
 * wait before they touch a member.
 */
#include "app/earthlink/ui/el_profile_page.h"

#include "app/base/detach.h"
#include "app/base/panel_json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_reports.h"
#include "app/earthlink/ui/el_support_pieces.h"
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One label and value of the account card.
QWidget* profileInfoRow(const QString& label, const QString& value, bool leftToRight, int lines, QWidget* parent)
{
    const AppColors& c = appColors();
    auto* row = new QWidget(parent);
    row->setObjectName(u"profileRow"_s);
    row->setAccessibleName(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    layout->addWidget(plainTextLabel(label, 12.5, 600, c.secondaryText, row));
    layout->addStretch(1);
    // Only a value allowed more than one line wraps; a label made for one line needs no height
    // limit.
    QLabel* shown
        = lines > 1 ? wrappedTextLabel(value, 13.5, 800, c.text, row) : plainTextLabel(value, 13.5, 800, c.text, row);
    shown->setObjectName(u"profileValue"_s);
    // Caps the wrapped text after the given number of lines: with 2 lines and a line spacing of 18
    // the limit is 38 pixels, 2 of them to spare.
    if (lines > 1)
        shown->setMaximumHeight(QFontMetrics(shown->font()).lineSpacing() * lines + 2);
    // The user name and the hierarchy ask for this, so that they keep their left to right order
    // inside the Arabic page.
    if (leftToRight)
        shown->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(shown);
    return row;
}

} // namespace

EarthlinkProfilePage::EarthlinkProfilePage(Hooks hooks, QWidget* parent)
    : PageFrame(QString(), parent), m_hooks(std::move(hooks)), m_lang(LanguageScope::current().code())
{
    setObjectName(u"elProfilePage"_s);
    setTitle(pickByLanguage(m_lang, u"الملف الشخصي"_s, u"My profile"_s));
    setLayoutDirection(textDirectionOf(m_lang));
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    auto* refresh = new IconButton(Icon::refresh, 22, this);
    refresh->setObjectName(u"profileRefresh"_s);
    refresh->setToolTip(pickByLanguage(m_lang, u"تحديث"_s, u"Refresh"_s));
    // The button runs load() alone, while the pull gesture below goes through refreshAll() and
    // renews the session as well.
    connect(refresh, &QAbstractButton::clicked, this, [this] { detach(load()); });
    appBar()->setActions({refresh});
    m_scroll = makePlainScroll();
    setBody(m_scroll);
    installPullToRefresh(m_scroll, [this] { detach(refreshAll()); });
    // Hooks may be left unset, and calling an empty std::function throws, so each one is tested
    // before its call here and in the methods below.
    if (m_hooks.watch)
        m_hooks.watch(this, [self = QPointer<EarthlinkProfilePage>(this)] {
            if (self)
                self->render();
        });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &EarthlinkProfilePage::render);
    // Draws what the hooks know at once; the affiliate rows join the card when load() has its
    // answer and renders again.
    render();
    detach(load());
}

// Fetches the affiliate first and asks for the systems after it. Having no client, an
// EarthlinkError or an empty list leaves m_affiliate and the shown card alone, and the systems are
// refreshed all the same. Of several rows only the first is used.
QCoro::Task<> EarthlinkProfilePage::load()
{
    QPointer<EarthlinkProfilePage> guard(this);
    // The local shared_ptr holds the client through the wait, even if its owner lets go of it
    // meanwhile.
    std::shared_ptr<EarthlinkClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    std::optional<QList<JsonObject>> rows;
    if (client) {
        try {
            auto reading = fetchAffiliateGroup(client);
            rows = co_await reading;
        } catch (const EarthlinkError&) {
            // The page keeps the affiliate it had.
        }
    }
    // The page can be closed during the wait, and both m_affiliate and m_hooks are its members.
    if (!guard)
        co_return;
    if (rows && !rows->isEmpty()) {
        m_affiliate = rows->first();
        render();
    }
    if (m_hooks.refreshSystems) {
        auto refreshing = m_hooks.refreshSystems();
        co_await refreshing;
    }
}

QCoro::Task<> EarthlinkProfilePage::refreshAll()
{
    // A QCoro task runs at once up to its first wait, so the affiliate request is already on its
    // way when the session refresh starts. Awaiting it last makes this task end only after both
    // have ended.
    auto loading = load();
    if (m_hooks.refreshSession) {
        auto refreshing = m_hooks.refreshSession();
        co_await refreshing;
    }
    co_await loading;
}

// Hands the page and the current user name to the hook and waits for its answer. The page closes
// on true only, so any other outcome leaves it open; the guard covers a page that went away during
// the wait.
QCoro::Task<> EarthlinkProfilePage::unlinkAccount()
{
    if (!m_hooks.unlink)
        co_return;
    QPointer<EarthlinkProfilePage> guard(this);
    auto unlinking = m_hooks.unlink(this, m_hooks.username ? m_hooks.username() : QString());
    const bool unlinked = co_await unlinking;
    if (unlinked && guard)
        closeRoute(this);
}

void EarthlinkProfilePage::render()
{
    const AppColors& c = appColors();
    const auto pick = [this](const QString& ar, const QString& en) { return pickByLanguage(m_lang, ar, en); };
    // The position is kept across the rebuild, because setting a new widget sends the scroll bar
    // back to 0.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int scrolled = bar ? bar->value() : 0;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 24);
    column->setSpacing(8);

    column->addWidget(new ProfileSectionLabel(pick(u"اللغة المفضّلة"_s, u"Preferred language"_s), content));
    // A choice goes to the hook only. m_lang stays as the constructor read it, so a rebuild of
    // this page keeps its texts in the same language.
    auto* picker = new PanelLanguagePicker(
        [this](const QString& code) {
            if (m_hooks.setLanguage)
                m_hooks.setLanguage(code);
        },
        content);
    picker->setObjectName(u"panelLanguage"_s);
    column->addWidget(picker);

    column->addWidget(new ProfileSectionLabel(pick(u"حساب إيرثلنك"_s, u"Earthlink account"_s), content));
    auto* account = new AppCard(nullptr, content);
    account->setPlain(true);
    account->setPadding(QMargins(14, 8, 14, 8));
    account->contentLayout()->addWidget(profileInfoRow(
        pick(u"اسم الدخول"_s, u"Username"_s), m_hooks.username ? m_hooks.username() : QString(), true, 1, account));
    // The key is looked up with a small and a capital first letter, so a row in either spelling
    // fills the card. Before the first fetch both texts are empty and their rows are left out.
    const QString affiliate
        = m_affiliate ? readJsonString(*m_affiliate, {"affiliateName", "AffiliateName"}) : QString();
    const QString hierarchy = m_affiliate
        ? elHierarchyText(readJsonString(*m_affiliate, {"affiliateHierarchy", "AffiliateHierarchy"}))
        : QString();
    if (!affiliate.isEmpty())
        account->contentLayout()->addWidget(
            profileInfoRow(pick(u"الوكيل"_s, u"Affiliate"_s), affiliate, false, 1, account));
    // A hierarchy equal to the affiliate's name would only say the same twice, so it is shown just
    // when it adds something.
    if (!hierarchy.isEmpty() && hierarchy != affiliate)
        account->contentLayout()->addWidget(
            profileInfoRow(pick(u"التسلسل"_s, u"Hierarchy"_s), hierarchy, true, 2, account));
    // Without the hook the count reads 0; unlike the affiliate rows, this one is present in each
    // render.
    account->contentLayout()->addWidget(profileInfoRow(pick(u"الباقات المتاحة"_s, u"Plans available"_s),
        QString::number(m_hooks.plansCount ? m_hooks.plansCount() : 0), false, 1, account));
    column->addWidget(account);

    column->addWidget(
        new ProfileSectionLabel(pick(u"الارتباط بحساب Orvex PRO"_s, u"Link to the Orvex PRO account"_s), content));
    auto* link = new AppCard(nullptr, content);
    link->setPlain(true);
    link->setPadding(QMargins(14, 12, 14, 12));
    auto* note = new QHBoxLayout;
    note->setSpacing(10);
    auto* mark = new IconLabel(Icon::link, 20, link);
    mark->setColor(c.success);
    note->addWidget(mark, 0, Qt::AlignTop);
    note->addWidget(
        alignToLanguageStart(wrappedTextLabel(
            pick(u"هذا الحساب مرتبط بحسابك في Orvex PRO، ولا يمكن لأي مدير آخر استخدامه إلا بعد فك الارتباط."_s,
                u"This account is linked to your Orvex PRO account; no other manager can use it unless it is unlinked."_s),
            13, 500, c.text, link)),
        1);
    link->contentLayout()->addLayout(note);
    auto* unlink = new ElOutlineButton(
        pick(u"فك ارتباط حساب إيرثلنك"_s, u"Unlink the Earthlink account"_s), [] { return appColors().error; },
        Icon::linkOff, link);
    unlink->setObjectName(u"profileUnlink"_s);
    connect(unlink, &QAbstractButton::clicked, this, [this] { detach(unlinkAccount()); });
    link->contentLayout()->addSpacing(8);
    link->contentLayout()->addWidget(unlink);
    column->addWidget(link);
    // Takes up the spare height, so that the sections stay together at the top of a tall window.
    column->addStretch(1);
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (bar)
        bar->setValue(scrolled);
}

} // namespace orvex
