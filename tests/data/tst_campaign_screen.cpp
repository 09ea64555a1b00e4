// The debt-reminder screen over a scripted backend on 127.0.0.1: the composer's rows, select-all
// box and bottom button; the collector's composer; the start through its dialog and a refusal; the
// progress view's chips and rows, the stop, and the screen's poll paused while it is hidden.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/ui/whatsapp_campaign_screen.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/data/whatsapp_campaign_state.h"
#include "app/kit/app_navigator.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "tests/support/fake_backend.h"
#include "tests/support/ink_difference.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Lets fixtures be written with single quotes and turns each one into a double quote before
// parsing. A fixture's values therefore cannot hold an apostrophe, and the text must be valid JSON
// after the swap, since the parse result is dereferenced straight away.
JsonValue parsed(const char* text)
{
    QByteArray json(text);
    json.replace('\'', '"');
    return *parseJson(json);
}

const QString kCampaignPath = u"orvex-api/whatsapp/campaign.php"_s;

// Bashir owes the most, 9000, but has no phone, which tells sorting by debt apart from putting
// reachable debtors first. The composer is expected to show Cala (7000), Ali (5000), then Bashir.
const char* kDebts = "{'router':{'id':'1'},'summary':{},'debts':["
                     "{'username':'a','display_name':'Ali','phone_number':'0770','total_debt_full':5000},"
                     "{'username':'b','display_name':'Bashir','phone_number':'','total_debt_full':9000},"
                     "{'username':'c','display_name':'Cala','phone_number':'0771','total_debt_full':7000}]}";

const char* kRunning
    = "{'campaign':{'id':'8','status':'running','total':2,'counts':{'sent':1,'queued':1},"
      "'items':[{'u':'c','n':'Cala','p':'0771','s':'sent'},{'u':'a','n':'Ali','p':'0770','s':'queued'}]}}";

// Builds the screen inside a real window and navigator, over its own backend. Members are
// destroyed in reverse order, so root, the navigator's parent, goes while the session, the backend
// and the clock still exist; keep root declared after them.
struct Screen
{
    ScaledClock clock{100};
    FakeBackend backend;
    SessionContext session{std::make_shared<ClientContext>()};
    QWidget root;
    AppNavigator* navigator = nullptr;
    WhatsAppCampaignScreen* page = nullptr;

    // The replies are set before the page is created, because it loads by itself. The constructor
    // returns after loading and sliding have both ended, so a test starts from a settled composer.
    explicit Screen(const QString& role = u"admin"_s, const char* debts = kDebts)
    {
        backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(parsed(debts)));
        backend.setDefault(
            u"orvex-api/whatsapp/get_settings.php"_s, FakeReply::success(parsed("{'reminder_template':'Hi {name}'}")));
        // An answer without a campaign leaves the screen on its composer; tests that want the
        // progress view replace it later.
        backend.setDefault(kCampaignPath, FakeReply::success(parsed("{}")));
        SessionUser user;
        user.id = u"5"_s;
        user.role = role;
        session.set({BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }), user,
            RouterRef::fromId(u"1"_s), u"en"_s, true});
        root.resize(430, 860);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        navigator->setHome(new QWidget);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        // A failed QVERIFY would just return from the constructor and let the test go on with a
        // null page, so both waits here abort the run instead.
        if (!QTest::qWaitForWindowExposed(&root))
            qFatal("window not shown");
        page = new WhatsAppCampaignScreen(
            session, [] { return false; }, u"orvex"_s);
        [[maybe_unused]] auto pushed = navigator->push(page);
        if (!QTest::qWaitFor([&] { return !page->state().isLoading() && !navigator->isSliding(); }))
            qFatal("composer did not load");
    }
    // Runs before root is destroyed, so the global root navigator does not outlive the widget it
    // points to.
    ~Screen() { setRootNavigator(nullptr); }
    // Rows are counted as in the model, where row 0 comes before the first debtor. visualRect
    // gives viewport coordinates, so the click has to go to the viewport and not to the list
    // itself.
    void clickRow(int row) const
    {
        QListView* list = page->composerList();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Searches the whole window and skips hidden buttons of the same name. Null means that no such
    // button is on show, which lets tests wait for a dialog to open and also for it to go away.
    QAbstractButton* dialogButton(const QString& name) const
    {
        for (QAbstractButton* b : root.findChildren<QAbstractButton*>(name))
            if (b->isVisible())
                return b;
        return nullptr;
    }
};

// The ink of a campaign button's icon (no label), or of the status line's glyph, cut to its bounds.
QImage iconInk(Icon icon, Qt::LayoutDirection direction, bool statusGlyph)
{
    WaButton button(QString(), WaButton::Look::text, QColor(Qt::black), icon);
    IconLabel glyph(icon, 18);
    glyph.setColor(QColor(Qt::black));
    // The plain label is told to turn with the reading direction; the button is drawn as it comes,
    // so its own handling is what gets tested.
    glyph.setTurnsWithReading(true);
    QWidget& drawn = statusGlyph ? static_cast<QWidget&>(glyph) : button;
    drawn.setLayoutDirection(direction);
    drawn.resize(statusGlyph ? QSize(18, 18) : QSize(60, 44));
    QImage picture(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the picture
    // and make the ink's bounds the whole widget.
    drawn.render(&picture, {}, {}, QWidget::DrawChildren);
    QRect inked;
    // Grows the rectangle around the pixels whose alpha is above 64 of 255, so faint smoothed
    // edges do not widen it.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 64)
                inked |= QRect(x, y, 1, 1);
    // After the cut it no longer matters where in the widget the icon sat, which may change with
    // the direction.
    return picture.copy(inked);
}

} // namespace

class TestCampaignScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LanguageScope::current().setCode(u"en"_s); }

    // The campaign button's and the status line's send glyph point the way the line reads; a glyph
    // that points nowhere stays as it is.
    void iconFollowsTheDirection_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("statusGlyph");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("button send") << int(Icon::send) << false << true;
        QTest::newRow("button check") << int(Icon::check) << false << false;
        QTest::newRow("status send") << int(Icon::send) << true << true;
        QTest::newRow("status done") << int(Icon::checkCircle) << true << false;
    }
    void iconFollowsTheDirection()
    {
        QFETCH(int, icon);
        QFETCH(bool, statusGlyph);
        QFETCH(bool, mirrored);
        const QImage ltr = iconInk(Icon(icon), Qt::LeftToRight, statusGlyph);
        const QImage rtl = iconInk(Icon(icon), Qt::RightToLeft, statusGlyph);
        QVERIFY(!ltr.isNull());
        const QImage expected = mirrored ? ltr.mirrored(true, false) : ltr;
        // Smoothed edges need not mirror to identical pixels, so a small difference is allowed;
        // the message gives the measured value.
        QVERIFY2(inkDifference(rtl, expected) < 0.1, qPrintable(QString::number(inkDifference(rtl, expected))));
    }

    // Reachable debtors first and ticked; a row without a phone cannot be ticked; the box and the
    // button follow the selection.
    void composerRowsAndSelection()
    {
        Screen s;
        QCOMPARE(s.page->currentView(), u"composer"_s);
        QListView* list = s.page->composerList();
        // Three debtors plus the leading row 0.
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->model()->index(3, 0).data(DebtorPickModel::nameRole).toString(), u"Bashir"_s);
        QCOMPARE(s.page->bottomButton()->text(), u"Remind 2 subscribers"_s);
        // Fully checked with two of three ticked: the box measures against the debtors who can be
        // reached, and Bashir cannot.
        QCOMPARE(s.page->selectAllBox()->checkState(), Qt::Checked);
        // The preview fills the template "Hi {name}" with the first ticked row, so it moves on to
        // Ali once Cala is unticked below.
        QCOMPARE(s.page->previewShown(), u"Hi Cala"_s);

        s.clickRow(3);
        QCOMPARE(s.page->state().selectedCount(), 2);
        s.clickRow(1);
        QCOMPARE(s.page->selectAllBox()->checkState(), Qt::PartiallyChecked);
        QCOMPARE(s.page->previewShown(), u"Hi Ali"_s);
        QCOMPARE(s.page->bottomButton()->text(), u"Remind 1 subscribers"_s);
        // From the partial state a click ticks everyone reachable; the next click, from the full
        // state, clears the selection.
        s.page->selectAllBox()->click();
        QCOMPARE(s.page->selectAllBox()->checkState(), Qt::Checked);
        s.page->selectAllBox()->click();
        QCOMPARE(s.page->selectAllBox()->checkState(), Qt::Unchecked);
        QCOMPARE(s.page->bottomButton()->text(), u"Pick subscribers"_s);
        QVERIFY(!s.page->bottomButton()->isEnabled());
    }

    void collectorAndEmptyComposers()
    {
        Screen collector(u"collector"_s);
        QVERIFY(collector.page->editButton()->isHidden());
        // The hidden button is not the sole guard: opening the editor from code is refused for a
        // collector too.
        collector.page->setEditorOpen(true);
        QVERIFY(!collector.page->isEditorOpen());

        // This debtor has a phone but owes 0, so he is left out and just the leading row remains.
        Screen nobody(u"admin"_s, "{'debts':[{'username':'z','phone_number':'0770','total_debt_full':0}]}");
        QCOMPARE(nobody.page->composerList()->model()->rowCount(), 1);
        QVERIFY(nobody.page->findChild<QWidget*>(u"campaignNobody"_s)->isVisibleTo(nobody.page));
        QCOMPARE(nobody.page->bottomButton()->text(), u"Pick subscribers"_s);
        QVERIFY(!nobody.page->bottomButton()->isEnabled());
        QVERIFY(!nobody.page->selectAllBox()->isEnabled());
    }

    // Only the dialog's yes starts; a refusal "running" says so as an error and shows the running
    // campaign; its chips and rows; the stop shows what the cancel returned.
    void startRefusedThenStop()
    {
        Screen s;
        ToastLog toasts;
        QTest::mouseClick(s.page->bottomButton(), Qt::LeftButton);
        QTRY_VERIFY(s.dialogButton(u"campaignConfirmStartCancel"_s));
        s.dialogButton(u"campaignConfirmStartCancel"_s)->click();
        QTRY_VERIFY(!s.dialogButton(u"campaignConfirmStartCancel"_s));
        // The one request is the load made while the screen was built; cancelling the dialog sent
        // nothing.
        QCOMPARE(s.backend.count(kCampaignPath), 1);

        // The order of the branches matters: the start is matched first, then any other POST
        // counts as the cancel, and what is left for this path is a read. Other paths return
        // nullopt and get the default replies.
        s.backend.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path == kCampaignPath && r.method == "POST" && r.field(u"action"_s) == u"start")
                return FakeReply::failure(u"Busy"_s, 409, parsed("{'blocked':'running'}"));
            if (r.path == kCampaignPath && r.method == "POST")
                return FakeReply::success(
                    parsed("{'campaign':{'id':'8','status':'cancelled','total':2,'counts':{'sent':1,'cancelled':1},"
                           "'items':[{'u':'c','s':'sent'},{'u':'a','n':'Ali','s':'cancelled'}]}}"));
            if (r.path == kCampaignPath)
                return FakeReply::success(parsed(kRunning));
            return std::nullopt;
        });
        QTest::mouseClick(s.page->bottomButton(), Qt::LeftButton);
        QTRY_VERIFY(s.dialogButton(u"campaignConfirmStart"_s));
        s.dialogButton(u"campaignConfirmStart"_s)->click();
        // The toast's text comes from the "running" reason, not from the server's own message
        // "Busy".
        QTRY_VERIFY(toasts.has(u"A reminder campaign is sending now."_s, ToastType::error));
        QTRY_COMPARE(s.page->currentView(), u"progress"_s);
        QCOMPARE(s.page->chipTexts(), (QStringList{u"Delivered  1"_s, u"Sending  1"_s}));
        // Row 0 leads this list as well, so the second recipient, Ali, is at row 2.
        const QModelIndex queued = s.page->progressList()->model()->index(2, 0);
        QCOMPARE(queued.data(CampaignRecipientModel::labelRole).toString(), u"Sending…"_s);
        // The two escapes are the left-to-right isolate and its end; they keep the order "1 / 2"
        // inside right-to-left text.
        QCOMPARE(s.page->summaryCountText(), u"\u20661 / 2\u2069"_s);
        QCOMPARE(s.page->bottomButton()->text(), u"Stop sending"_s);

        QTest::mouseClick(s.page->bottomButton(), Qt::LeftButton);
        QTRY_VERIFY(s.dialogButton(u"campaignConfirmStop"_s));
        s.dialogButton(u"campaignConfirmStop"_s)->click();
        // Reads still answer "running" here, so this text can come from nothing but the cancel's
        // own reply.
        QTRY_COMPARE(s.page->statusLineText(), u"Sending was stopped."_s);
        QCOMPARE(s.page->bottomButton()->text(), u"New reminder"_s);
        // The cancel's reply gives no name for this recipient, so the row falls back to the user
        // name "c"; the earlier "Cala" is not carried over.
        QCOMPARE(
            s.page->progressList()->model()->index(1, 0).data(CampaignRecipientModel::nameRole).toString(), u"c"_s);
    }

    // The poll's timer runs while the page is on top, and stops while another page covers it.
    void pollPausesWhileCovered()
    {
        Screen s;
        // The composer has already loaded with the empty answer, so the new default takes effect
        // with the explicit load below.
        s.backend.setDefault(kCampaignPath, FakeReply::success(parsed(kRunning)));
        // The load is started without being awaited; the waits that follow watch for its result.
        QMetaObject::invokeMethod(&s.page->state(), [&] { detach(s.page->state().load()); });
        QTRY_COMPARE(s.page->currentView(), u"progress"_s);
        QTRY_VERIFY(s.page->state().isTimerRunning());
        auto* cover = new QWidget;
        [[maybe_unused]] auto pushed = s.navigator->push(cover);
        QTRY_VERIFY(!s.page->state().isTimerRunning());
        // Closing the cover must start the timer again without another load being asked for by the
        // test.
        closeRoute(cover);
        QTRY_VERIFY(s.page->state().isTimerRunning());
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestCampaignScreen)
#include "tst_campaign_screen.moc"
