// The EarthLink account pages over the sample backend on 127.0.0.1: the news page (pinned first, the
// "New" marks of the opening's mark, twenty a page while scrolling), the profile (affiliate,
// hierarchy, plans, unlink) and the collector access switch (a remembered login of the same account
// in any case, a refused password, disabling without a password).
// ORVEX_SHOTS_DIR=<folder> saves the pages and dialogs in Arabic and English, light and dark.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_collector_access.h"
#include "app/earthlink/el_news.h"
#include "app/earthlink/ui/el_collector_access.h"
#include "app/earthlink/ui/el_news_page.h"
#include "app/earthlink/ui/el_profile_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/fake_backend.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Turns a thrown EarthlinkError into an empty optional, so a caller can test the result with a
// plain if. Other exceptions still pass through. The task is taken by value, so the coroutine's
// own frame keeps it alive while it is awaited.
template <typename T> QCoro::Task<std::optional<T>> orNone(QCoro::Task<T> task)
{
    try {
        co_return co_await task;
    } catch (const EarthlinkError&) { }
    co_return std::nullopt;
}

// The screen every test starts from: a client already signed in as elreseller and a news mark kept
// in memory. Hooks built from it point back into this object, so it must outlive their use.
struct Window : ElScreenWindow
{
    std::shared_ptr<EarthlinkClient> client;
    std::optional<QString> mark;

    Window() : ElScreenWindow({.clockScale = 20, .shotPrefix = u"el_account_"_s})
    {
        client = panelClient();
        client->setLanguage(u"en"_s);
        // A constructor has no result to report, and QVERIFY would merely return and leave a
        // half-built window, so a failed sign-in ends the whole run.
        if (!QCoro::waitFor(orNone(client->signIn(u"elreseller"_s, u"el123"_s))))
            qFatal("no EarthLink sign-in");
        showWindow();
    }
    // Closing here, not in the base destructor, means client and mark still exist while the window
    // goes down.
    ~Window() { closeWindow(); }

    // Both functions work on the mark member itself, so a test can set the mark before the page
    // opens and read back what the page stored.
    ElNewsMarkStore markStore()
    {
        return {[this] { return mark; }, [this](const QString& v) { mark = v; }};
    }
};

// Keeps the page's order, so comparing the result checks the sorting as well as the content.
QList<qint64> newsIds(NewsPage* page)
{
    QList<qint64> ids;
    for (const ElAnnouncement& a : page->items())
        ids.append(a.id);
    return ids;
}

// Gives the page a fixed name and plan count, while its other data comes through the real client.
// The unlink hook counts each call and succeeds only for elreseller, so a page passing another
// account gets false. The counter must live as long as the page can call the hook.
EarthlinkProfilePage::Hooks profileHooks(Window& w, int* unlinks)
{
    EarthlinkProfilePage::Hooks hooks;
    hooks.username = [] { return u"elreseller"_s; };
    hooks.plansCount = [] { return 7; };
    hooks.client = [&w] { return w.client; };
    hooks.unlink = [unlinks](QWidget*, QString account) -> QCoro::Task<bool> {
        ++*unlinks;
        co_return account == u"elreseller"_s;
    };
    return hooks;
}

// An absent row gives an empty string instead of a failure, so a retrying comparison can poll
// while the page is still filling.
QString rowValue(QWidget* page, const QString& label)
{
    for (QWidget* row : page->findChildren<QWidget*>(u"profileRow"_s))
        if (row->accessibleName() == label)
            return row->findChild<QLabel*>(u"profileValue"_s)->text();
    return {};
}

// The dialog opens from a detached coroutine, so it is waited for before its first gradient button
// is clicked.
void clickConfirm(QWidget& root)
{
    QVERIFY(QTest::qWaitFor([&] { return root.findChild<ConfirmDialog*>() != nullptr; }));
    QTest::qWait(300);
    GradientButton* confirm = root.findChild<ConfirmDialog*>()->findChild<GradientButton*>();
    QVERIFY(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
}

} // namespace

class TestElAccountPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, even a failed one, so the English look does not
    // leak into the next.
    void cleanup() { applyScreenLook(u"ar"_s, true); }

    void newsPagesAndMarks()
    {
        applyScreenLook(u"en"_s, true);
        Window w;
        w.mark = u"120"_s;
        NewsPage::Hooks hooks;
        hooks.client = [&w] { return w.client; };
        hooks.mark = w.markStore();
        int raised = 0;
        hooks.markRaised = [&raised] { ++raised; };
        NewsPage* page = w.pushSettled(new NewsPage(std::move(hooks)));
        QVERIFY(page);
        // Both conditions matter: the page may not be loading simply because it has not begun, and
        // an empty list would make the order check meaningless.
        QTRY_VERIFY(!page->loading() && !page->items().isEmpty());
        // Pinned first (117, then 104 is on the second page), then the newest.
        QCOMPARE(newsIds(page).mid(0, 3), (QList<qint64>{117, 125, 124}));
        // The page keeps the mark it opened with (120) apart from the stored one, which rises to
        // the newest id, 125.
        QCOMPARE(page->seenBefore(), 120);
        QCOMPARE(w.mark, std::optional<QString>(u"125"_s));
        QCOMPARE(raised, 1);
        QVERIFY(!page->reachedEnd());
        QCOMPARE(page->findChild<QLabel*>(u"newsFooter"_s)->text(), u"20 of 25"_s);
        w.shoot(u"news_en_light"_s);
        // Scrolled to the end: the next page, then no more.
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        // Moving the bar is what asks for more: 20 items are shown, and the remaining 5 bring the
        // list to 25.
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->items().size(), 25);
        QTRY_VERIFY(page->reachedEnd() && !page->loading());
        // 104 arrives with the second page yet stands right after 117, so new items are sorted
        // into the whole list, not appended.
        QCOMPARE(newsIds(page).mid(0, 2), (QList<qint64>{117, 104}));
        // The counter is taken before the second scroll; after a short wait it must be unchanged,
        // since the end was reached.
        const int loads = page->loads();
        bar->setValue(bar->maximum());
        QTest::qWait(50);
        QCOMPARE(page->loads(), loads);
        // The marks of the opening stay: the mark already went up to 125.
        QCOMPARE(page->seenBefore(), 120);
    }

    void profileShowsTheAccountAndUnlinks()
    {
        applyScreenLook(u"en"_s, true);
        Window w;
        int unlinks = 0;
        EarthlinkProfilePage* page = w.pushSettled(new EarthlinkProfilePage(profileHooks(w, &unlinks)));
        QVERIFY(page);
        // The affiliate arrives asynchronously, so it is awaited before the rows are read.
        QTRY_VERIFY(page->affiliate().has_value());
        QTRY_COMPARE(rowValue(page, u"Affiliate"_s), u"elreseller"_s);
        QCOMPARE(rowValue(page, u"Hierarchy"_s), u"Earthlink › elreseller"_s);
        QCOMPARE(rowValue(page, u"Plans available"_s), u"7"_s);
        QCOMPARE(rowValue(page, u"Username"_s), u"elreseller"_s);
        w.shoot(u"profile_en_light"_s);
        QAbstractButton* unlink = page->findChild<QAbstractButton*>(u"profileUnlink"_s);
        QVERIFY(unlink);
        unlink->click();
        QTRY_COMPARE(unlinks, 1);
        // The page is compared by address only and not used again, as leaving it may have
        // destroyed it.
        QTRY_VERIFY(w.navigator->currentPage() != page);
    }

    // The card reads value, which changes only when refreshSystems copies the backend's state. A
    // change in value therefore shows that the request reached the backend and was stored there.
    void collectorAccessSwitch()
    {
        applyScreenLook(u"en"_s, true);
        Window w;
        ToastLog toasts;
        const sample::User* manager = w.server.world().userByUsername(u"manager"_s);
        // The link is put straight into the sample world, so the manager has the account without
        // going through a linking step.
        w.server.world().earthlinkPanel.links.insert(manager->id, u"elreseller"_s);
        auto backend = BackendClient::configure(w.server.baseUrl(), [token = manager->token] { return token; });
        bool value = false;
        QList<std::pair<bool, QString>> sent;
        std::optional<std::pair<QString, QString>> remembered = std::make_pair(u"ElReseller"_s, u"el123"_s);
        EarthlinkCollectorAccessCard::Hooks hooks;
        hooks.value = [&value] { return value; };
        hooks.account = [] { return u"elreseller"_s; };
        hooks.remembered = [&remembered] { return remembered; };
        hooks.send = [&](bool enable, QString password) -> QCoro::Task<ApiResult<bool>> {
            // Recorded before the request goes out, so a refused attempt counts too.
            sent.append({enable, password});
            ElCollectorAccessApi api(backend);
            // The API object and the task are locals of this coroutine, so both last until the
            // answer arrives.
            auto sending = api.set(enable, password);
            co_return co_await sending;
        };
        hooks.refreshSystems = [&]() -> QCoro::Task<> {
            value = w.server.world().earthlinkPanel.collectorAccess.value(manager->id, false);
            co_return;
        };
        auto* card = new EarthlinkCollectorAccessCard(std::move(hooks), &w.root);
        card->setGeometry(12, 300, 406, 80);
        card->show();
        w.shoot(u"collector_card_en_light"_s);

        // The remembered login of the same account (another case): no password asked.
        detach(card->toggleAccess(true));
        // The toggle is detached because it waits for this dialog; waiting for it here would block
        // before the click could be made.
        clickConfirm(w.root);
        QTRY_VERIFY(value);
        QCOMPARE(sent.size(), 1);
        // The names ElReseller and elreseller match despite the capitals, so the remembered el123
        // is what gets sent.
        QCOMPARE(sent[0], std::make_pair(true, u"el123"_s));
        QVERIFY(!card->busy());
        // Disabling sends no password.
        detach(card->toggleAccess(false));
        clickConfirm(w.root);
        QTRY_VERIFY(!value);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].first, false);

        // Another account remembered: asked; an empty answer sends nothing, a wrong one is refused.
        remembered = std::make_pair(u"someone"_s, u"x"_s);
        detach(card->toggleAccess(true));
        clickConfirm(w.root);
        QTRY_VERIFY(w.root.findChild<PasswordField*>(u"elPassword"_s));
        w.shoot(u"collector_password_en_light"_s);
        QTest::qWait(300);
        QTest::mouseClick(w.root.findChild<QAbstractButton*>(u"continue"_s), Qt::LeftButton);
        QTest::qWait(300);
        // Still the two earlier requests: continuing with an empty field ended the attempt before
        // the send hook.
        QCOMPARE(sent.size(), 2);
        detach(card->toggleAccess(true));
        clickConfirm(w.root);
        QTRY_VERIFY(w.root.findChild<PasswordField*>(u"elPassword"_s));
        QTest::qWait(300);
        w.root.findChild<PasswordField*>(u"elPassword"_s)->setText(u"wrong"_s);
        QTest::mouseClick(w.root.findChild<QAbstractButton*>(u"continue"_s), Qt::LeftButton);
        // The wrong password does reach the backend as the third request; the refusal shows as an
        // error toast and value stays false.
        QTRY_COMPARE(sent.size(), 3);
        QTRY_VERIFY(toasts.has(u"Earthlink refused the password."_s, ToastType::error));
        QVERIFY(!value);
    }
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestElAccountPages)
#include "tst_el_account_pages.moc"
