#include "../controller/controller_fixture.h"

#include "app/base/detach.h"
#include "app/base/in_app_banner.h"
#include "app/base/seen_tours.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/debts_view.h"
#include "app/debts/ui/debt_card.h"
#include "app/debts/ui/debt_card_warm_up.h"
#include "app/debts/ui/debt_search_ahead.h"
#include "app/debts/ui/debts_screen.h"
#include "app/debts/ui/partial_payments_section.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/guide_tour.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_state_provider.h"
#include "tests/support/scaled_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

using namespace orvex;
using namespace orvex::test;

namespace {

SessionUser userWithPermissions(const QString& role, const QStringList& granted)
{
    JsonObject json = userJson(u"15"_s, role).get_object();
    JsonObject permissions;
    for (const QString& key : granted)
        permissions[key.toStdString()] = true;
    json["permissions"] = permissions;
    return SessionUser::fromJson(json);
}

const QString kDebts = u"orvex-api/debts/list.php"_s;

JsonValue debtorJson(const QString& username, qint64 total, const QString& name, int months = 1)
{
    JsonObject d;
    d["username"] = jsonString(username);
    d["display_name"] = jsonString(name);
    d["total_debt_full"] = total;
    d["total_debt_k"] = double(total) / 1000.0;
    d["monthly_debt_count"] = months;
    JsonArray items;
    for (int i = 0; i < months; ++i) {
        JsonObject item;
        item["type"] = "monthly";
        item["month_key"] = jsonString(u"2026-%1"_s.arg(10 + i));
        item["amount_full"] = total / months;
        item["amount_k"] = double(total / months) / 1000.0;
        items.push_back(item);
    }
    d["unpaid_items"] = items;
    return d;
}

JsonValue listJson(const QList<JsonValue>& debtors)
{
    JsonObject data;
    JsonObject router;
    router["id"] = "7";
    router["name"] = "R";
    data["router"] = router;
    JsonArray debts;
    qint64 total = 0;
    for (const JsonValue& d : debtors) {
        debts.push_back(d);
        total += d.as_object().at("total_debt_full").as_int64();
    }
    JsonObject summary;
    summary["debtors_count"] = qint64(debtors.size());
    summary["total_debts_full"] = total;
    data["summary"] = summary;
    data["debts"] = debts;
    return data;
}

QList<JsonValue> manyDebtors(int n)
{
    QList<JsonValue> out;
    for (int i = 0; i < n; ++i)
        out.append(debtorJson(u"u%1"_s.arg(i, 2, 10, QChar(u'0')), 100000 - i * 1000, u"Name %1"_s.arg(i)));
    return out;
}

struct ScreenFixture
{
    ControllerFixture f;
    AppController* c = nullptr;
    std::unique_ptr<DebtsScreen> screen;

    explicit ScreenFixture(const QList<JsonValue>& debtors, std::optional<SessionUser> user = std::nullopt)
    {
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(listJson(debtors)));
        c = &f.start(u"tok"_s, u"7"_s, user ? *user : userWithPermissions(u"admin"_s, {}));
        await(debtsOf(c->registry()).refreshDebts(true));
        if (!QTest::qWaitFor([&] { return debtsOf(c->registry()).state().debts.size() == debtors.size(); }, 5000))
            qFatal("debts did not load");
        screen = std::make_unique<DebtsScreen>(c);
        screen->resize(420, 800);
        installInAppBannerHost(OverlayHost::install(screen.get()), InAppBanner::instance());
        screen->show();
        QVERIFY2(QTest::qWaitForWindowExposed(screen.get()), "screen");
    }

    // The screen shown again without the guides' notice and tours, which move.
    void showWithoutGuides()
    {
        for (const QString& tour : {QString(kGuideIntroId), u"debts"_s, u"debts_card"_s})
            markTourSeenThisRun(c->state().user->id, tour);
        screen = std::make_unique<DebtsScreen>(c);
        screen->resize(420, 800);
        installInAppBannerHost(OverlayHost::install(screen.get()), InAppBanner::instance());
        screen->show();
        QVERIFY2(QTest::qWaitForWindowExposed(screen.get()), "screen");
    }
    // The window's pixels as shown, and the screen rendered afresh.
    QImage shown() const
    {
        return screen->screen()->grabWindow(screen->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage fresh() const { return screen->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Waits for a control of an open sheet or dialog and taps it.
bool tapInOverlay(QWidget* root, const QString& name)
{
    QAbstractButton* button = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                button = root->findChild<QAbstractButton*>(name);
                return button && button->isVisible();
            },
            3000))
        return false;
    QTest::qWait(20);
    button->click();
    return true;
}

bool typeInOverlay(QWidget* root, const QString& name, const QString& text)
{
    // The field is a line edit or a kit field that holds one.
    QLineEdit* field = nullptr;
    const auto find = [&] {
        QWidget* named = root->findChild<QWidget*>(name);
        field = qobject_cast<QLineEdit*>(named);
        if (!field && named)
            field = named->findChild<QLineEdit*>();
        return field != nullptr;
    };
    if (!QTest::qWaitFor(find, 3000))
        return false;
    field->setText(text);
    return true;
}

// Every row of an open card's body is shown whole: none squeezed, none below the body's end.
bool bodyShowsEveryRow(DebtListEntry* card)
{
    QWidgetList rows;
    for (DebtItemRow* row : card->itemRows())
        rows.append(row);
    if (auto* section = card->findChild<PartialPaymentsSection*>())
        rows.append(section);
    if (rows.isEmpty())
        return false;
    QWidget* body = rows.first()->parentWidget();
    for (QWidget* row : std::as_const(rows)) {
        if (!row->isVisible() || row->height() < row->minimumSizeHint().height()
            || row->geometry().bottom() > body->height())
            return false;
    }
    return true;
}

// Counts a widget's paint events.
class PaintCount final : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The debts screen over a live controller: rows in order, rows that stay put while others leave,
// full rebuilds on search and sort, the empty and loading states, and the card's locks.
class TestDebtsScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installAppFonts(); }

    void rowsFollowSortAndSearchWithFullRebuilds()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s), debtorJson(u"b"_s, 50000, u"Basim"_s),
            debtorJson(u"c"_s, 30000, u"Ali Kareem"_s)});
        QCOMPARE(s.screen->displayedRows(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
        // An open card closes when the rows are rebuilt.
        s.screen->card(u"c"_s)->toggleExpanded();
        QVERIFY(s.screen->cardKeys()->contains(u"c"_s));

        s.screen->searchField()->setText(u"ali"_s);
        QCOMPARE(debtsOf(s.c->registry()).state().query, u"ali"_s);
        QCOMPARE(s.screen->displayedRows(), (QStringList{u"c"_s, u"a"_s}));
        QVERIFY(!s.screen->card(u"c"_s)->isExpanded());

        s.screen->chooseSortMode(SortMode::debtAsc);
        QCOMPARE(s.screen->displayedRows(), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(s.f.store->text(u"sort_mode"_s), u"DebtAsc"_s);
    }

    // A paid debtor leaves without the others moving to their sorted places; a newcomer joins at
    // the bottom; an open card stays open meanwhile.
    void reloadsOnlyAnimateTheRowsConcerned()
    {
        ScreenFixture s(
            {debtorJson(u"a"_s, 20000, u"A"_s), debtorJson(u"b"_s, 50000, u"B"_s), debtorJson(u"c"_s, 30000, u"C"_s)});
        s.screen->card(u"a"_s)->toggleExpanded();
        s.f.backend.setDefault(kDebts,
            FakeReply::success(listJson({debtorJson(u"a"_s, 90000, u"A"_s), debtorJson(u"c"_s, 30000, u"C"_s),
                debtorJson(u"n"_s, 99000, u"N"_s)})));
        await(debtsOf(s.c->registry()).refreshDebts(false));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return s.screen->displayedRows() == QStringList{u"c"_s, u"a"_s, u"n"_s};
            },
            3000));
        QVERIFY(s.screen->card(u"a"_s)->isExpanded());
        QCOMPARE(s.screen->card(u"a"_s)->debtor().totalDebtFull, 90000);

        // A pulled refresh puts everything in order again.
        auto pulling = s.screen->refreshFromPull();
        await(std::move(pulling));
        QCOMPARE(s.screen->displayedRows(), (QStringList{u"n"_s, u"a"_s, u"c"_s}));
    }

    // Thousands of debtors: the rows of a reload are worked out in a worker, and still only the
    // rows concerned move; the cards shown take their new amounts at once.
    void longListReloadMergesItsRowsInAWorker()
    {
        QList<JsonValue> debtors{debtorJson(u"a"_s, 2000000, u"A"_s), debtorJson(u"b"_s, 5000000, u"B"_s)};
        debtors.append(manyDebtors(1500));
        ScreenFixture s(debtors);
        QCOMPARE(s.screen->displayedRows().mid(0, 3), (QStringList{u"b"_s, u"a"_s, u"u00"_s}));
        s.screen->card(u"a"_s)->toggleExpanded();
        QList<JsonValue> reloaded = manyDebtors(1500);
        reloaded.prepend(debtorJson(u"a"_s, 9000000, u"A"_s)); // b paid, a owes more
        reloaded.append(debtorJson(u"n"_s, 9900000, u"N"_s));
        s.f.backend.setDefault(kDebts, FakeReply::success(listJson(reloaded)));
        await(debtsOf(s.c->registry()).refreshDebts(false));
        QCOMPARE(s.screen->card(u"a"_s)->debtor().totalDebtFull, 9000000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList rows = s.screen->displayedRows();
                return rows.size() == 1502 && rows.first() == u"a" && rows.at(1) == u"u00" && rows.last() == u"n";
            },
            5000));
        QVERIFY(s.screen->card(u"a"_s)->isExpanded());
        // The newcomer's card, built when it comes into view, reads the reload.
        QScrollBar* bar = s.screen->list()->verticalScrollBar();
        QTRY_VERIFY((bar->setValue(bar->maximum()), s.screen->card(u"n"_s) != nullptr));
        QCOMPARE(s.screen->card(u"n"_s)->debtor().totalDebtFull, 9900000);
    }

    // On a long list a payment's optimistic change reaches the built cards with the change itself;
    // the rows follow from a worker.
    void longListPaymentsReachTheBuiltCardsWithTheChange()
    {
        QList<JsonValue> debtors{debtorJson(u"a"_s, 2000000, u"A"_s, 2), debtorJson(u"b"_s, 5000000, u"B"_s)};
        debtors.append(manyDebtors(1500));
        ScreenFixture s(debtors);
        for (const char* path : {"orvex-api/debts/mark_month_paid.php", "orvex-api/debts/pay_remaining.php"})
            s.f.backend.setDefault(
                QString::fromLatin1(path), FakeReply::success().after(std::chrono::milliseconds(400)));
        // The backend's list once both are paid: the reloads each reply brings keep what the screen
        // shows, whenever they come.
        QList<JsonValue> paid{debtorJson(u"a"_s, 1000000, u"A"_s)};
        paid.append(manyDebtors(1500));
        s.f.backend.setDefault(kDebts, FakeReply::success(listJson(paid)));
        QList<qint64> cardTotals; // a's card as each new list reached it
        connect(&debtsOf(s.c->registry()), &DebtsNotifier::changed, s.screen.get(),
            [&](const DebtsState& before, const DebtsState& now) {
                if (!now.debts.isSharedWith(before.debts))
                    cardTotals.append(s.screen->card(u"a"_s)->debtor().totalDebtFull);
            });
        auto month = debtsOf(s.c->registry()).markMonthPaid(u"7"_s, u"a"_s, u"2026-10"_s, u"A"_s);
        QVERIFY(s.screen->card(u"a"_s)->busyFlags().items);
        QTRY_COMPARE(cardTotals.value(0), 1000000);
        QCOMPARE(s.screen->card(u"a"_s)->debtor().unpaidItems.size(), 1);
        auto all = debtsOf(s.c->registry()).payRemaining(u"7"_s, u"b"_s, 5000000);
        QTRY_COMPARE(s.screen->totalBadge()->numbers().count, 1501);
        QTRY_VERIFY(!s.screen->displayedRows().contains(u"b"_s));
        QCOMPARE(s.screen->displayedRows().size(), 1501);
        await(std::move(month));
        await(std::move(all));
        // Whatever reload came last, the list stays as paid.
        QCOMPARE(s.screen->totalBadge()->numbers().count, 1501);
        QVERIFY(!s.screen->displayedRows().contains(u"b"_s));
    }

    // A row above the first visible one goes at once and the visible rows keep their place.
    void removalAboveTheViewKeepsVisibleRowsInPlace()
    {
        ScreenFixture s(manyDebtors(20));
        AnchoredRowList* list = s.screen->list();
        list->verticalScrollBar()->setValue(700);
        QTest::qWait(10);
        const int value = list->verticalScrollBar()->value();
        QVERIFY(value > 300);
        QWidget* watched = nullptr;
        for (const QString& key : list->keys()) {
            QWidget* row = list->row(key);
            if (row && row->y() + row->height() > value) {
                watched = row;
                break;
            }
        }
        QVERIFY(watched);
        const int shownAt = watched->y() - list->verticalScrollBar()->value();
        QList<JsonValue> rest = manyDebtors(20);
        rest.removeFirst();
        s.f.backend.setDefault(kDebts, FakeReply::success(listJson(rest)));
        await(debtsOf(s.c->registry()).refreshDebts(false));
        QVERIFY(QTest::qWaitFor([&] { return list->keys().size() == 19; }, 2000));
        QCOMPARE(watched->y() - list->verticalScrollBar()->value(), shownAt);
    }

    // Thousands of debtors: only the cards near the view are built, scrolling builds the ones that
    // come near and lets the far ones go, except an open card, which stays open.
    void longListBuildsOnlyTheCardsNearTheView()
    {
        ScreenFixture s(manyDebtors(3000));
        AnchoredRowList* list = s.screen->list();
        const QStringList keys = list->keys();
        QCOMPARE(keys.size(), 3000);
        QVERIFY2(list->builtRowCount() < 60, qPrintable(QString::number(list->builtRowCount())));
        s.screen->card(keys.first())->toggleExpanded();

        QScrollBar* bar = list->verticalScrollBar();
        QTRY_VERIFY((bar->setValue(bar->maximum()), s.screen->card(keys.last()) != nullptr));
        QVERIFY(list->builtRowCount() < 60);
        QVERIFY(!s.screen->card(keys.at(1)));
        QVERIFY(s.screen->card(keys.first()) && s.screen->card(keys.first())->isExpanded());
        const QWidget* last = s.screen->card(keys.last());
        QVERIFY(last->y() + last->height() <= bar->value() + list->viewport()->height());

        bar->setValue(0);
        QVERIFY(s.screen->card(keys.at(1)));
        QVERIFY(!s.screen->card(keys.last()));
    }

    // A keystroke builds no card a settled one can show: cards of rows that stay keep their widget,
    // the others serve the rows that come, each then the card of its own debtor, closed, with the
    // first card's guide anchors on the first row alone and, once opened, its own items.
    void searchServesRowsWithTheCardsBuilt()
    {
        QList<JsonValue> debtors = manyDebtors(30);
        debtors[12] = debtorJson(u"u12"_s, 100000 - 12 * 1000, u"Name 12"_s, 3);
        ScreenFixture s(debtors);
        AnchoredRowList* list = s.screen->list();
        QPointer<DebtListEntry> second = s.screen->card(u"u01"_s);
        QVERIFY(second);
        QVERIFY(QTest::qWaitFor([&] { return list->builtRowCount() >= 12; }, 3000));
        const QList<QWidget*> before = list->builtRows();
        s.screen->card(u"u00"_s)->toggleExpanded();

        s.screen->searchField()->setText(u"name 1"_s); // u01 and u10 .. u19
        const QStringList shown = s.screen->displayedRows();
        QCOMPARE(shown.size(), 11);
        QCOMPARE(s.screen->card(u"u01"_s), second.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the open card, built anew
        QCOMPARE(guideAnchorsFor(u"debts.card"_s).size(), 1);
        QCOMPARE(guideAnchorsFor(u"debts.card"_s).first()->target(), s.screen->card(u"u01"_s));
        QVERIFY(QTest::qWaitFor([&] { return list->builtRowCount() == 11; }, 3000)); // the margin, when idle
        int served = 0;
        for (const QString& username : shown) {
            DebtListEntry* card = s.screen->card(username);
            QVERIFY2(card, qPrintable(username));
            served += before.contains(card) ? 1 : 0;
            QCOMPARE(card->debtor().username, username);
            QCOMPARE(card->objectName(), u"debt:"_s + username);
            QVERIFY(!card->isExpanded());
        }
        QCOMPARE(served, 11);
        DebtListEntry* threeMonths = s.screen->card(u"u12"_s);
        threeMonths->toggleExpanded();
        QCOMPARE(threeMonths->itemRows().size(), 3);

        // Taken back: every row again, the open card among them closed by the new search.
        s.screen->searchField()->clear();
        QCOMPARE(s.screen->displayedRows().size(), 30);
        QCOMPARE(guideAnchorsFor(u"debts.card"_s).first()->target(), s.screen->card(u"u00"_s));
        QCOMPARE(s.screen->card(u"u00"_s)->debtor().username, u"u00"_s);
        QVERIFY(s.screen->cardKeys()->isEmpty());
    }

    // Cards bound anew to debtors of other heights (a note adds a line to the head) stand at their
    // new debtors' heights as the keystroke leaves them, one under the other; a card whose debtor
    // gains a note afterwards grows, and the cards under it move down.
    void cardsBoundAnewStandAtTheirDebtorsHeights()
    {
        const auto withNotes = [](const QSet<int>& noted) {
            QList<JsonValue> debtors = manyDebtors(30);
            for (const int i : noted)
                debtors[i].as_object()["note"] = "pays on Fridays";
            return debtors;
        };
        ScreenFixture s(withNotes({0, 3, 10, 11, 14, 20, 24}));
        AnchoredRowList* list = s.screen->list();
        QVERIFY(QTest::qWaitFor([&] { return list->builtRowCount() >= 8; }, 3000));
        const int gap = s.screen->card(u"u01"_s)->y() - s.screen->card(u"u00"_s)->geometry().bottom() - 1;
        // The first card out of place, or nothing; no event is handled first.
        const auto misplaced = [&]() -> QString {
            const QStringList shown = s.screen->displayedRows();
            int checked = 0;
            for (qsizetype i = 0; i < shown.size(); ++i) {
                const DebtListEntry* card = s.screen->card(shown.at(i));
                if (!card)
                    continue;
                if (card->debtor().username != shown.at(i))
                    return shown.at(i) + u" shows "_s + card->debtor().username;
                if (card->height() != card->heightForWidth(card->width()))
                    return shown.at(i) + u" of "_s + QString::number(card->height());
                const DebtListEntry* above = i > 0 ? s.screen->card(shown.at(i - 1)) : nullptr;
                if (above && card->y() != above->geometry().bottom() + 1 + gap)
                    return shown.at(i) + u" at "_s + QString::number(card->y());
                ++checked;
            }
            return checked > 3 ? QString() : u"too few cards built"_s;
        };
        QCOMPARE(misplaced(), QString());
        for (const QString& search : {u"name 1"_s, u"name 2"_s, u"name"_s, u"name 1"_s, QString()}) {
            s.screen->searchField()->setText(search);
            QVERIFY2(misplaced().isEmpty(), qPrintable(search + u": "_s + misplaced()));
        }

        const int before = s.screen->card(u"u01"_s)->height();
        s.f.backend.setDefault(kDebts, FakeReply::success(listJson(withNotes({0, 1, 3, 10, 11, 14, 20, 24}))));
        await(debtsOf(s.c->registry()).refreshDebts(false));
        QTRY_VERIFY(s.screen->card(u"u01"_s)->height() > before);
        QTRY_COMPARE(misplaced(), QString());
    }

    // The idle warm-up draws a look's pieces through the cards' own painting into the very pictures
    // the cards then copy: after it, cards of each severity draw no shared picture of their own and
    // look as when they draw every piece themselves. A look change readies the new look, drawn here
    // while the tab is out of view, so only the warm-up can have drawn it.
    void warmUpDrawsTheCardsOwnPictures_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void warmUpDrawsTheCardsOwnPictures()
    {
        QFETCH(Qt::LayoutDirection, direction);
        test::ScaledClock clock(10);
        QList<JsonValue> debtors;
        for (int months = 0; months <= 3; ++months)
            debtors.append(debtorJson(u"u%1"_s.arg(months), 25000 * (months + 1), u"Name %1"_s.arg(months), months));
        ScreenFixture s(debtors);
        s.screen->setLayoutDirection(direction);
        const IdleWarmUp& warm = s.screen->cardWarmUp()->idle();
        QVERIFY(QTest::qWaitFor([&] { return warm.pending() == 0; }, 5000));

        s.screen->hide();
        AppTheme::instance().setLight(false);
        const auto lightAgain = qScopeGuard([] { AppTheme::instance().setLight(true); });
        QVERIFY(warm.pending() > 0);
        QVERIFY(QTest::qWaitFor([&] { return warm.pending() == 0; }, 5000));
        const qint64 drawn = sharedPicturesDrawn();
        QList<QImage> warmed;
        for (int months = 0; months <= 3; ++months)
            warmed.append(s.screen->card(u"u%1"_s.arg(months))->grab().toImage());
        QCOMPARE(sharedPicturesDrawn(), drawn);

        QPixmapCache::clear();
        for (int months = 0; months <= 3; ++months)
            QCOMPARE(s.screen->card(u"u%1"_s.arg(months))->grab().toImage(), warmed.at(months));
        QCOMPARE_GT(sharedPicturesDrawn(), drawn); // this time the cards drew them
    }

    // What a card says its box paints opaque (where the list leaves its ground out) comes out the
    // same over any ground, light and dark, in either direction: on the list's plain ground all of
    // it, its round corners showing that ground; on another, inside its border and clear of its
    // corners. A deleted debtor's see-through card says nothing.
    void cardCoversOnlyWhatItPaintsOpaque()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s)});
        const auto lightAgain = qScopeGuard([] { AppTheme::instance().setLight(true); });
        DebtListEntry* card = s.screen->card(u"a"_s);
        QVERIFY(card);
        QWidget* canvas = card->parentWidget();
        const auto over = [card](QColor ground) {
            QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(ground);
            card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        for (const bool plainGround : {true, false}) {
            canvas->setAutoFillBackground(plainGround);
            for (const bool light : {true, false}) {
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    AppTheme::instance().setLight(light);
                    card->setLayoutDirection(direction);
                    const QRegion cover = card->opaqueArea();
                    QVERIFY(!cover.isEmpty());
                    QCOMPARE(cover == QRegion(card->rect()), plainGround);
                    const QImage red = over(Qt::red);
                    const QImage blue = over(Qt::blue);
                    for (const QRect& r : cover)
                        for (int y = r.top(); y <= r.bottom(); ++y)
                            for (int x = r.left(); x <= r.right(); ++x)
                                if (red.pixel(x, y) != blue.pixel(x, y))
                                    QFAIL(qPrintable(u"(%1, %2) lets the ground through"_s.arg(x).arg(y)));
                    if (plainGround)
                        QCOMPARE(red.pixelColor(0, 0), canvas->palette().color(canvas->backgroundRole()));
                }
            }
        }
        canvas->setAutoFillBackground(true);
        Debtor deleted = card->debtor();
        deleted.deleted = true;
        card->setDebtor(deleted);
        QVERIFY(card->opaqueArea().isEmpty());
    }

    // At rest a card puts its children's looks down itself, as the widgets painting one after another
    // do; after a change to what it shows (the name, the total, the chips and severity, the theme,
    // the direction) its pieces show it, and it puts them down itself again once their pictures are
    // made, the head painting itself while the buttons are put down at once. A button held down or
    // focused paints itself at once, and a grab of one child still draws it.
    void cardAtRestPutsDownItsChildrenAsTheyPaintThemselves_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("name") << 0;
        QTest::newRow("total") << 1;
        QTest::newRow("months and severity") << 2;
        QTest::newRow("theme") << 3;
        QTest::newRow("direction") << 4;
    }
    void cardAtRestPutsDownItsChildrenAsTheyPaintThemselves()
    {
        QFETCH(int, change);
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali Hasan"_s)});
        const auto lightAgain = qScopeGuard([] { AppTheme::instance().setLight(true); });
        DebtListEntry* card = s.screen->card(u"a"_s);
        QVERIFY(card);
        DebtCardActionButton* button = card->actionButtons().value(0);
        QVERIFY(button);
        // What the widgets paint one after another: a button held down paints itself.
        const auto byPieces = [&] {
            button->setDown(true);
            QImage image = card->grab().toImage();
            button->setDown(false);
            return image;
        };
        const QImage before = byPieces();
        const QImage header = card->header()->grab().toImage();
        const QImage avatar = card->header()->avatar()->grab().toImage();
        QTRY_VERIFY(card->grab().toImage() == before && card->drawsItsChildren());
        card->repaint();
        QVERIFY(card->drawsItsChildren());
        QCOMPARE(card->header()->grab().toImage(), header);
        QCOMPARE(card->header()->avatar()->grab().toImage(), avatar);

        Debtor debtor = card->debtor();
        switch (change) {
        case 0:
            debtor.displayName = u"Ali Hasan Kadhim"_s;
            break;
        case 1:
            debtor.totalDebtFull = 45000;
            break;
        case 2:
            debtor.monthlyDebtCount = 3;
            break;
        case 3:
            AppTheme::instance().setLight(false);
            break;
        case 4:
            card->setLayoutDirection(Qt::RightToLeft);
            break;
        }
        if (change <= 2)
            QVERIFY(card->rebind(debtor, false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the buttons' row laid out anew
        const QImage after = byPieces();
        QVERIFY(after != before);
        QCOMPARE(card->grab().toImage(), after);
        if (change <= 2) {
            // A head not pictured yet paints itself; the buttons beside it are put down.
            QVERIFY(!card->drewChild(card->header()) && !card->drewChild(card->header()->avatar()));
            for (DebtCardActionButton* b : card->actionButtons())
                QVERIFY(card->drewChild(b));
        }
        QTRY_VERIFY(card->grab().toImage() == after && card->drawsItsChildren());
        button->setFocus();
        QCOMPARE(card->grab().toImage(), after);
        QVERIFY(!card->drawsItsChildren());
    }

    // A search's keystroke binds the cards in view anew where they stand and repaints only what their
    // new debtors change in them (the head and the severity stripe): the window as shown is what a
    // fresh rendering of it shows, through letters typed and taken back, in both directions.
    void searchRepaintsCardsInPlaceAsAFreshRenderingShows()
    {
        // More debtors than the view builds: a search's hits from far down the list take the cards of
        // the rows it leaves, where they stand, each with another severity than the row it served.
        QList<JsonValue> debtors;
        for (int i = 0; i < 40; ++i) {
            const QString name = (i < 30 ? u"Ali %1"_s : u"Zaid %1"_s).arg(i);
            debtors.append(debtorJson(u"u%1"_s.arg(i), 1000 * (100 - i), name, (i < 30 ? i : i + 1) % 3 + 1));
        }
        ScreenFixture s(debtors);
        s.showWithoutGuides();
        const auto shown = [&] { return s.shown(); };
        const auto fresh = [&] { return s.fresh(); };
        // Cards painted in part: bound anew in place.
        struct PartPaints final : QObject
        {
            int count = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (auto* card = qobject_cast<DebtListEntry*>(watched); card && event->type() == QEvent::Paint
                    && static_cast<QPaintEvent*>(event)->region().boundingRect() != card->rect())
                    ++count;
                return false;
            }
        } partPaints;
        qApp->installEventFilter(&partPaints);
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            s.screen->setLayoutDirection(direction);
            QTRY_COMPARE(shown(), fresh());
            for (const QString& text : {u"z"_s, u"za"_s, u"z"_s, QString(), u"ali 1"_s, u"ali"_s, QString()}) {
                s.screen->searchField()->setText(text);
                QTRY_COMPARE(shown(), fresh());
            }
        }
        qApp->removeEventFilter(&partPaints);
        QCOMPARE_GT(partPaints.count, 0);
    }

    // Between keystrokes the heads and numbers a likely next letter shows are pictured: each card
    // that letter brings into view finds its head's and avatar's pictures, its frame draws no look of
    // one item in place, and the screen then shows what a fresh rendering does, in both directions. A letter typed
    // before they are made finds some missing.
    void nextLettersArePicturedBetweenKeystrokes()
    {
        QList<JsonValue> debtors;
        for (int i = 0; i < 40; ++i) {
            const QString name = (i % 2 ? u"Ali %1"_s : i % 3 ? u"Zaid %1"_s : u"Zahra %1"_s).arg(i);
            // Amounts no other test shows: no head here was pictured before.
            debtors.append(debtorJson(u"u%1"_s.arg(i), 1000 * (300 - i) + 250, name, i % 3 + 1));
        }
        ScreenFixture s(debtors);
        s.showWithoutGuides();
        const auto shown = [&] { return s.shown(); };
        const auto fresh = [&] { return s.fresh(); };
        DebtSearchAhead* ahead = s.screen->searchAhead();
        const QList<Debtor>& debts = debtsOf(s.c->registry()).state().debts;
        // The letter after `search` that finds the most rows, as the screen's scan ranks them.
        const auto topLetter = [&](const QString& search) {
            NextLetterScan scan(debts, search, debtsOf(s.c->registry()).state().sortMode, 1);
            while (!scan.scan(1000))
                if (scan.waitingForTexts())
                    return QChar();
            return scan.letters().isEmpty() ? QChar() : scan.letters().constFirst().letter;
        };
        // The cards in view whose head or avatar has no picture to copy, after the rows are bound.
        const auto unpictured = [&] {
            QCoreApplication::sendPostedEvents();
            AnchoredRowList* list = s.screen->list();
            int missing = 0;
            int seen = 0;
            for (QWidget* row : list->builtRows()) {
                auto* card = qobject_cast<DebtListEntry*>(row);
                if (!card || !card->isVisible()
                    || !QRect(card->mapTo(list->viewport(), QPoint()), card->size())
                            .intersects(list->viewport()->rect()))
                    continue;
                ++seen;
                const DebtorHeaderRow* head = card->header();
                const qreal dpr = head->devicePixelRatioF();
                missing += int(!hasOneItemPicture(head->restLook(), head->size(), dpr))
                    + int(!hasOneItemPicture(head->avatar()->look(), head->avatar()->size(), dpr));
            }
            return seen > 0 ? missing : -1;
        };
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            s.screen->setLayoutDirection(direction);
            s.screen->searchField()->setText(u"a"_s);
            QTRY_COMPARE(shown(), fresh());
            QTRY_VERIFY(ahead->finished());
            const QChar next = topLetter(u"a"_s);
            QVERIFY(!next.isNull());
            const qint64 drawn = oneItemLooksDrawnInPlace();
            s.screen->searchField()->setText(u"a"_s + next);
            QCOMPARE(unpictured(), 0);
            // Its frame, the header's new numbers included, copies what it shows.
            QCOMPARE(oneItemLooksDrawnInPlace(), drawn);
            QTRY_COMPARE(shown(), fresh());

            // Typed before the pictures are made.
            s.screen->searchField()->setText(u"u"_s);
            QCoreApplication::sendPostedEvents();
            ahead->stop();
            const qint64 before = oneItemLooksDrawnInPlace();
            s.screen->searchField()->setText(u"u"_s + topLetter(u"u"_s));
            QCOMPARE_GT(unpictured(), 0);
            QCOMPARE_GT(oneItemLooksDrawnInPlace(), before);
            s.screen->searchField()->setText(QString());
            QTRY_COMPARE(shown(), fresh());
        }
    }

    // A debtor's amount is his own: a thousand amounts drawn (more than the shared cache holds, were
    // each kept) push none of the looks every card shares out of it, and a card shows each amount.
    void amountsKeepNoPictureAmongTheSharedLooks()
    {
        test::ScaledClock clock(10);
        QList<JsonValue> debtors;
        for (int months = 0; months <= 3; ++months)
            debtors.append(debtorJson(u"u%1"_s.arg(months), 25000 * (months + 1), u"Name %1"_s.arg(months), months));
        ScreenFixture s(debtors);
        const IdleWarmUp& warm = s.screen->cardWarmUp()->idle();
        QVERIFY(QTest::qWaitFor([&] { return warm.pending() == 0; }, 5000));
        QList<QImage> warmed;
        for (int months = 0; months <= 3; ++months)
            warmed.append(s.screen->card(u"u%1"_s.arg(months))->grab().toImage());

        DebtListEntry* card = s.screen->card(u"u1"_s);
        const Debtor own = card->debtor();
        QImage last;
        for (int i = 1; i <= 1000; ++i) {
            Debtor other = own;
            other.totalDebtFull = 1000000 + 7 * i;
            QVERIFY(card->rebind(other, false));
            QImage now = card->grab().toImage();
            QVERIFY2(now != last, qPrintable(QString::number(i))); // the new amount is drawn
            last = std::move(now);
        }
        QVERIFY(card->rebind(own, false));
        const qint64 drawn = sharedPicturesDrawn();
        for (int months = 0; months <= 3; ++months)
            QCOMPARE(s.screen->card(u"u%1"_s.arg(months))->grab().toImage(), warmed.at(months));
        QCOMPARE(sharedPicturesDrawn(), drawn);
    }

    void emptyAndLoadingStates()
    {
        ScreenFixture s({});
        QVERIFY(s.screen->showsEmpty());
        QVERIFY(!s.screen->showsSpinner());
    }

    // A search that finds nobody says so, and the header still shows what is owed; a reload that
    // leaves nobody owing shows the block of a settled list.
    void searchWithoutMatchIsNoMatch()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s), debtorJson(u"b"_s, 50000, u"Basim"_s)});
        const auto emptyTexts = [&]() -> QString {
            return s.screen->findChild<QLabel*>(u"emptyTitle"_s)->text() + u" / "_s
                + s.screen->findChild<QLabel*>(u"emptySub"_s)->text();
        };
        s.screen->searchField()->setText(u"nobody"_s);
        QVERIFY(s.screen->showsEmpty());
        const QString lang = s.c->state().language;
        QCOMPARE(emptyTexts(), QString(appText(lang, "no_results") + u" / "_s + appText(lang, "debts_no_match")));
        // The block stands over the list: the pointer reaches its lines, not the list's.
        auto* title = s.screen->findChild<QLabel*>(u"emptyTitle"_s);
        QCOMPARE(s.screen->childAt(title->mapTo(s.screen.get(), title->rect().center())), title);
        QCOMPARE(s.screen->totalBadge()->numbers(), (DebtsHeaderNumbers{70000, 2, false}));
        s.screen->searchField()->setText(u"bas"_s);
        QCOMPARE(s.screen->totalBadge()->numbers(), (DebtsHeaderNumbers{50000, 1, true}));
        s.screen->searchField()->clear();
        QVERIFY(!s.screen->showsEmpty());

        // Everyone paid: once their rows have left, the block says so, not what the last search said.
        s.f.backend.setDefault(kDebts, FakeReply::success(listJson({})));
        await(debtsOf(s.c->registry()).refreshDebts(false));
        QTRY_VERIFY(s.screen->showsEmpty());
        QCOMPARE(emptyTexts(), QString(appText(lang, "no_debts_found") + u" / "_s + appText(lang, "success")));
    }

    // The total badge draws its numbers in place when they are new and from their picture when
    // shown again; either way it shows what a badge that never showed anything else shows, the
    // currency after a change of currency included (its width is measured once per currency).
    void totalBadgeShowsItsNumbersAndCurrency()
    {
        const auto shown = [](DebtsTotalBadge& badge) {
            QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x20, 0x40, 0x60));
            badge.render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        // In place and from a picture, a glyph's edge may blend a level apart.
        const auto near = [](const QImage& a, const QImage& b) {
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                    if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2
                        || std::abs(p.blue() - q.blue()) > 2)
                        return false;
                }
            return true;
        };
        const DebtsHeaderNumbers numbers{1234567, 321, true};
        DebtsTotalBadge badge;
        badge.resize(300, 44);
        badge.setNumbers(numbers, u"IQD"_s);
        const QImage iqd = shown(badge);
        badge.setNumbers(numbers, u"دينار عراقي"_s);
        const QImage first = shown(badge);
        const QImage again = shown(badge);
        // As a badge that showed nothing else draws them (not through the pictures of the look).
        DebtsTotalBadge fresh;
        fresh.resize(300, 44);
        fresh.setNumbers(numbers, u"دينار عراقي"_s);
        QImage expected(fresh.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(0x20, 0x40, 0x60));
        {
            QPainter p(&expected);
            fresh.paintNumbers(p, numbers);
        }
        QVERIFY(!near(iqd, expected));
        QVERIFY(near(first, expected));
        QVERIFY(near(again, expected));
        badge.setNumbers(DebtsHeaderNumbers{7654321, 123, true}, u"دينار عراقي"_s);
        QVERIFY(!near(shown(badge), expected));

        // The idle turn after a paint makes the picture of the numbers painted, and of no others
        // shown before it came.
        const auto expectedOf = [&](const DebtsHeaderNumbers& n) {
            QImage image(fresh.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0x20, 0x40, 0x60));
            QPainter p(&image);
            fresh.paintNumbers(p, n);
            return image;
        };
        const DebtsHeaderNumbers typed{4400, 44, true}, takenBack{5500, 55, true}, other{6600, 66, true};
        badge.setNumbers(typed, u"دينار عراقي"_s);
        std::ignore = shown(badge);
        badge.setNumbers(other, u"دينار عراقي"_s); // before the idle turn
        std::ignore = shown(badge);
        badge.setNumbers(takenBack, u"دينار عراقي"_s);
        std::ignore = shown(badge);
        QCoreApplication::processEvents();
        for (const DebtsHeaderNumbers& n : {typed, takenBack, other}) {
            badge.setNumbers(n, u"دينار عراقي"_s);
            QVERIFY(near(shown(badge), expectedOf(n)));
        }
    }

    // Over the solid pixels it lies on, the badge puts them down itself and stands opaque: a search's
    // new numbers repaint it alone, not the header under it. The window shows there what it shows
    // with the badge see-through (a screen just shown), also after a change of look.
    void totalBadgeStandsOverTheWindowsPixels()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s), debtorJson(u"b"_s, 5000, u"Basim"_s)});
        const auto lightAgain = qScopeGuard([] { AppTheme::instance().setLight(true); });
        // In a window of its own, with no overlay over it.
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(s.screen->size());
        auto* screen = new DebtsScreen(s.c, &window);
        screen->resize(window.size());
        window.show();
        DebtsTotalBadge* badge = screen->totalBadge();
        const auto onWindow = [&] {
            const auto* pixels = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
            if (!pixels)
                qFatal("the window's pixels are not an image");
            return pixels->copy(QRect(badge->mapTo(&window, QPoint(0, 0)), badge->size()))
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto seeThrough = [&] {
            DebtsScreen fresh(s.c);
            fresh.setAttribute(Qt::WA_DontShowOnScreen);
            fresh.resize(window.size());
            fresh.show();
            const DebtsTotalBadge* b = fresh.totalBadge();
            if (b->testAttribute(Qt::WA_OpaquePaintEvent) || b->geometry() != badge->geometry())
                qFatal("a badge just shown stands opaque or elsewhere");
            QImage image(b->size(), QImage::Format_RGB32);
            image.fill(window.palette().color(QPalette::Window));
            b->parentWidget()->render(&image, QPoint(), QRegion(b->geometry()), QWidget::DrawChildren);
            return image;
        };
        QTRY_VERIFY(badge->testAttribute(Qt::WA_OpaquePaintEvent));
        window.repaint();
        QCOMPARE(onWindow(), seeThrough());

        PaintCount headerPaints, badgePaints;
        badge->parentWidget()->installEventFilter(&headerPaints);
        badge->installEventFilter(&badgePaints);
        screen->searchField()->setText(u"a"_s);
        QCoreApplication::sendPostedEvents();
        screen->searchField()->setText(u"al"_s);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(badge->numbers().count, 1);
        QVERIFY(badgePaints.count > 0);
        QCOMPARE(headerPaints.count, 0);
        // Numbers shown again come from their picture, as the fresh badge's do (drawn in place, a
        // glyph's edge may blend a level apart).
        badge->repaint();
        QCOMPARE(onWindow(), seeThrough());

        // An opaque badge's ground is made anew in the look's first paint.
        AppTheme::instance().setLight(false);
        QCoreApplication::sendPostedEvents();
        badge->repaint();
        QCOMPARE(onWindow(), seeThrough());
        QTRY_VERIFY(badge->testAttribute(Qt::WA_OpaquePaintEvent));
        window.repaint();
        QCOMPARE(onWindow(), seeThrough());
    }

    // The search field draws no box of its own over the one around it, in the look's text colour
    // with its placeholder at half of it, also after a change of look.
    void searchFieldTakesTheLooksColours()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s)});
        const auto lightAgain = qScopeGuard([] { AppTheme::instance().setLight(true); });
        for (const bool light : {true, false}) {
            AppTheme::instance().setLight(light);
            QLineEdit* field = s.screen->searchField();
            const QColor text = appColors().text;
            QCOMPARE(field->palette().color(QPalette::Text), text);
            QCOMPARE(
                field->palette().color(QPalette::PlaceholderText), QColor(text.red(), text.green(), text.blue(), 128));
            // Where no text stands, the field over its box shows the box as the box alone draws it.
            QWidget* box = field->parentWidget();
            field->clear();
            const auto drawn = [box](QWidget::RenderFlags flags) {
                QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::red);
                box->render(&image, {}, {}, flags);
                return image;
            };
            const QImage boxAlone = drawn({});
            const QImage withField = drawn(QWidget::DrawChildren);
            for (const QPoint corner : {QPoint(1, 1), QPoint(field->width() - 2, field->height() - 2)}) {
                const QPoint at = field->mapToParent(corner);
                QCOMPARE(withField.pixelColor(at), boxAlone.pixelColor(at));
                QVERIFY(boxAlone.pixelColor(at) != QColor(Qt::red));
            }
        }
    }

    // A keystroke repaints the search field alone, the first letter too: it puts its box's solid fill
    // down itself, and takes the box's focused border where that border reaches into it.
    void searchKeystrokeRepaintsTheFieldAlone()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s)});
        QLineEdit* field = s.screen->searchField();
        QWidget* box = field->parentWidget();
        QToolButton* clear = field->findChild<QToolButton*>();
        QVERIFY(clear);
        QTRY_VERIFY(field->testAttribute(Qt::WA_OpaquePaintEvent));
        QTRY_VERIFY(clear->isVisible());
        PaintCount boxPaints;
        box->installEventFilter(&boxPaints);
        PaintCount fieldPaints;
        field->installEventFilter(&fieldPaints);
        for (const QString& text : {u"A"_s, u"Al"_s}) {
            boxPaints.count = 0;
            fieldPaints.count = 0;
            field->setText(text);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(fieldPaints.count, 1);
            QCOMPARE(boxPaints.count, 0);
        }
        QTRY_COMPARE(clear->property("opacity").toReal(), 1.0);

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTRY_VERIFY(boxPaints.count > 0);
        QImage boxAlone(box->size(), QImage::Format_ARGB32_Premultiplied);
        boxAlone.fill(Qt::transparent);
        box->render(&boxAlone, {}, {}, {});
        const QImage withField = box->grab().toImage();
        const QPoint fieldTop = field->mapTo(box, QPoint(field->width() / 2, 0));
        QCOMPARE(withField.pixelColor(fieldTop), boxAlone.pixelColor(fieldTop));
    }

    // The clear button stays shown under an empty field, where it shows nothing and takes no click
    // from the field: the field looks as it did with the button hidden, before the first letter and
    // after the last has faded out. It still clears the search.
    void keptClearButtonChangesNothingShown()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s), debtorJson(u"b"_s, 5000, u"Basim"_s)});
        DebtsScreen screen(s.c);
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(s.screen->size());
        screen.show();
        QLineEdit* field = screen.searchField();
        QToolButton* clear = field->findChild<QToolButton*>();
        QVERIFY(clear);
        QVERIFY(clear->isHidden()); // as Qt leaves it, until the turn after the first frame
        // The field over its box: alone it stands see-through or opaque.
        const auto look = [box = field->parentWidget()] {
            return box->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage empty = look();
        QTRY_VERIFY(clear->isVisible());
        QCOMPARE(look(), empty);
        const QPoint onClear = clear->geometry().center();
        QCOMPARE(field->childAt(onClear), nullptr);

        field->setText(u"Al"_s);
        QTRY_COMPARE(clear->property("opacity").toReal(), 1.0);
        QCOMPARE(screen.displayedRows(), QStringList{u"a"_s});
        QCOMPARE(field->childAt(onClear), clear);
        clear->click();
        QCOMPARE(field->text(), QString());
        QCOMPARE(screen.displayedRows(), (QStringList{u"a"_s, u"b"_s}));
        QTRY_COMPARE(clear->property("opacity").toReal(), 0.0);
        QTRY_VERIFY(clear->isVisible());
        QCOMPARE(look(), empty);
        QCOMPARE(field->childAt(onClear), nullptr);
    }

    // A collector without a permission is warned and nothing opens; his card shows only the
    // buttons he was granted.
    void collectorSeesOnlyWhatHeMay()
    {
        ScreenFixture s(
            {debtorJson(u"a"_s, 20000, u"Ali"_s, 2)}, userWithPermissions(u"collector"_s, {u"manage_debts"_s}));
        DebtListEntry* card = s.screen->card(u"a"_s);
        QCOMPARE(card->actionButtons().size(), 1);
        QCOMPARE(card->actionButtons().first()->objectName(), u"addDebt"_s);
    }

    // The activations' hint names the full payment only to who has its button.
    void activationHintNamesOnlyTheButtonsShown_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("namesPayAll");
        QTest::newRow("items only") << QStringList{u"pay_items"_s} << false;
        QTest::newRow("with full payment") << QStringList{u"pay_items"_s, u"pay_full"_s} << true;
    }
    void activationHintNamesOnlyTheButtonsShown()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, namesPayAll);
        JsonValue debtor = debtorJson(u"a"_s, 20000, u"Ali"_s, 2);
        for (JsonValue& item : debtor.as_object()["unpaid_items"].as_array())
            item.as_object()["row_username"] = "a~1";
        ScreenFixture s({debtor}, userWithPermissions(u"collector"_s, granted));
        DebtListEntry* card = s.screen->card(u"a"_s);
        card->toggleExpanded();
        QVERIFY(card->showsActivationHint());
        auto* hint = card->findChild<QLabel*>(u"activationHint"_s);
        QVERIFY(hint);
        QCOMPARE(hint->text().contains(u"pay all"_s), namesPayAll);
    }

    void cardLocksRowsWhilePayAllRuns()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s, 2), debtorJson(u"b"_s, 10000, u"B"_s, 1)},
            userWithPermissions(u"collector"_s, {u"pay_items"_s, u"pay_full"_s}));
        s.f.backend.setDefault(
            u"orvex-api/debts/pay_remaining.php"_s, FakeReply::success().after(std::chrono::milliseconds(400)));
        DebtListEntry* card = s.screen->card(u"a"_s);
        card->toggleExpanded();
        auto paying = debtsOf(s.c->registry()).payRemaining(u"7"_s, u"a"_s, 20000);
        QVERIFY(card->busyFlags().payAll);
        for (DebtItemRow* row : card->itemRows())
            QVERIFY(row->isLocked());
        QVERIFY(!s.screen->card(u"b"_s)->busyFlags().payAll);
        await(std::move(paying));
        QVERIFY(!card->busyFlags().payAll);
    }
    // Paying all is sent only when its banner closes: undo sends nothing; otherwise it goes to the
    // router it was confirmed for, even after a switch.
    void payAllWaitsForItsBanner()
    {
        ScreenFixture s({debtorJson(u"a"_s, 20000, u"Ali"_s, 2)});
        const QString path = u"orvex-api/debts/pay_remaining.php"_s;
        s.f.backend.setDefault(path, FakeReply::success());
        InAppBanner& banner = InAppBanner::instance();

        detach(s.screen->card(u"a"_s)->payAll());
        QVERIFY(tapInOverlay(s.screen.get(), u"confirm"_s));
        QTRY_COMPARE(banner.key(), std::make_optional(u"payAll:a"_s));
        emit banner.entry()->tapped(); // undo
        QTest::qWait(50);
        QCOMPARE(s.f.backend.count(path), 0);

        QTRY_VERIFY(!s.screen->findChild<QAbstractButton*>(u"confirm"_s));
        detach(s.screen->card(u"a"_s)->payAll());
        QVERIFY(tapInOverlay(s.screen.get(), u"confirm"_s));
        QTRY_VERIFY(banner.entry() != nullptr);
        // The user moves to another router before the banner closes.
        s.f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(listJson({})));
        await(s.c->setActiveRouterId(u"el-5"_s));
        banner.dismiss();
        QTRY_COMPARE(s.f.backend.count(path), 1);
        const RecordedRequest sent = s.f.backend.requestsTo(path).first();
        QCOMPARE(sent.field(u"router_id"_s), u"7"_s);
        QCOMPARE(sent.field(u"expected_full"_s), u"20000"_s);
    }

    // Two different part payments for one debtor within a banner's life are both sent.
    void secondDifferentPartPaymentIsNotDropped()
    {
        ScreenFixture s({debtorJson(u"a"_s, 90000, u"Ali"_s, 3)});
        const QString path = u"orvex-api/debts/apply_partial_payment.php"_s;
        s.f.backend.setDefault(path, FakeReply::success());
        InAppBanner& banner = InAppBanner::instance();
        for (const QString& amount : {u"10000"_s, u"20000"_s}) {
            QTRY_VERIFY(!s.screen->findChild<QWidget*>(u"amount"_s)); // the last sheet has gone
            detach(s.screen->card(u"a"_s)->payPartial());
            QVERIFY(typeInOverlay(s.screen.get(), u"amount"_s, amount));
            QVERIFY(tapInOverlay(s.screen.get(), u"confirm"_s));
            QTRY_COMPARE(banner.key(), std::make_optional(u"partial:a:"_s + amount));
        }
        banner.dismiss();
        QTRY_COMPARE(s.f.backend.count(path), 2);
        QCOMPARE(s.f.backend.requestsTo(path).at(0).field(u"amount_full"_s), u"10000"_s);
        QCOMPARE(s.f.backend.requestsTo(path).at(1).field(u"amount_full"_s), u"20000"_s);
    }

    // A card left open while its part payment commits shows its debts and the payments' log: the
    // reload brings new rows into a body on show, and the log arrives after that.
    void openCardShowsItsBodyAfterAPartPaymentCommits()
    {
        ScreenFixture s({debtorJson(u"a"_s, 90000, u"Ali"_s, 3)});
        // The card's sections find the controller through the scope, as in the program.
        ProviderScope scope;
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), s.c));
        s.f.backend.setDefault(u"orvex-api/debts/apply_partial_payment.php"_s, FakeReply::success());
        s.f.backend.setDefault(u"orvex-api/debts/partial_log.php"_s,
            FakeReply::success(js("{'entries':[{'id':'p1','amount_full':7000,'amount_k':7,'date':'2026-12-01 "
                                  "10:00:00'}]}"))
                .after(std::chrono::milliseconds(300)));
        DebtListEntry* card = s.screen->card(u"a"_s);
        card->toggleExpanded();
        QTRY_VERIFY(bodyShowsEveryRow(card));

        JsonValue paid = debtorJson(u"a"_s, 83000, u"Ali"_s, 3);
        paid.as_object()["partial_locked"] = true;
        paid.as_object()["partial_paid_k"] = 7.0;
        s.f.backend.setDefault(kDebts, FakeReply::success(listJson({paid})));
        detach(card->payPartial());
        QVERIFY(typeInOverlay(s.screen.get(), u"amount"_s, u"7000"_s));
        QVERIFY(tapInOverlay(s.screen.get(), u"confirm"_s));
        QTRY_COMPARE(InAppBanner::instance().key(), std::make_optional(u"partial:a:7000"_s));
        InAppBanner::instance().dismiss();

        QTRY_COMPARE(s.screen->card(u"a"_s), card);
        PartialPaymentsSection* section = nullptr;
        QTRY_VERIFY((section = card->findChild<PartialPaymentsSection*>()) && section->log().has_value());
        QCOMPARE(section->cancelOneButtons().size(), 1);
        // The log's rows are laid out on a later turn of the event loop; a loaded machine gets there late.
        QTRY_VERIFY(bodyShowsEveryRow(card) && section->cancelOneButtons().first()->isVisible());
    }

    // A deleted debtor's cover keeps its line and its two buttons together in the middle, however
    // tall the card under it (the English card is the taller).
    void deletedCoverKeepsItsLineWithItsButtons()
    {
        Debtor gone;
        gone.username = u"sami"_s;
        gone.displayName = u"Sami Jabbar"_s;
        gone.totalDebtFull = 25000;
        gone.deleted = true;
        for (const QString& language : {u"ar"_s, u"en"_s}) {
            for (const int height : {110, 260}) {
                DeletedDebtorOverlay cover(gone, language);
                cover.setLayoutDirection(language == u"ar"_s ? Qt::RightToLeft : Qt::LeftToRight);
                cover.resize(400, height);
                cover.show();
                QVERIFY(QTest::qWaitForWindowExposed(&cover));
                const QRect line = cover.findChild<QLabel*>()->geometry();
                const QRect keep = cover.keepButton()->geometry();
                QCOMPARE(cover.dropButton()->geometry().top(), keep.top());
                QVERIFY2(keep.top() - line.bottom() <= 20, qPrintable(language));
                QVERIFY2(std::abs(line.top() - (height - 1 - keep.bottom())) <= 6, qPrintable(language));
            }
        }
    }
};

QTEST_MAIN(TestDebtsScreen)
#include "tst_debts_screen.moc"
