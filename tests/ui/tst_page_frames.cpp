/*
 * Builds page frames, folding cards and list rows, mostly shows and clicks them, and checks the
 * geometry, state and painted pixels that result. A test with a _data partner runs once for each
 * row that the partner adds. Clicks wait until the window is exposed, and values that settle
 * through layout or animation are polled with the QTRY macros instead of being read once. Both
 * folding tests get their card from one helper, and the light theme is set again before each run
 * so that fixed colours can be compared.
 */
#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/page_frames.h"
#include "tests/support/scaled_clock.h"

#include <QLabel>
#include <QPainterPath>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;

namespace {
// Returns a card without a parent. The caller must own it, through a smart pointer or by adding it
// to the layout of a parent widget.
CollapsibleSectionCard* section(bool toggleable, bool expanded, int children)
{
    auto* card = new CollapsibleSectionCard(
        Icon::person, QColor(0x8B5CF6), QStringLiteral("Account"), QStringLiteral("Username"));
    // The card leaves the change of state to this callback: if it also flipped itself, one click
    // would cancel out. Without a callback a click changes nothing.
    if (toggleable)
        card->setOnToggle([card] { card->setExpanded(!card->isExpanded()); });
    card->setExpanded(expanded);
    QList<QWidget*> kids;
    for (int i = 0; i < children; ++i)
        kids.append(new QLabel(QStringLiteral("field %1").arg(i)));
    card->setChildren(kids);
    // The height is asked for after the children are in, so that the hint can count them.
    card->resize(360, card->sizeHint().height());
    return card;
}
} // namespace

class TestPageFrames : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no run depends on the theme another one
    // left.
    void init() { AppTheme::instance().setLight(true); }
    void sectionOpenness_data();
    void sectionOpenness();
    void foldingAnimatesHeightAndChevron();
    void progressBarPushesTheBodyDown();
    void retryRunsTheLoadAndShowsPlainText();
    void groupedRowShapes_data();
    void groupedRowShapes();
    void brandIcons_data();
    void brandIcons();
    void busyDeviceRowIgnoresTaps();
    void titleStandsAtTheStartSide_data();
    void titleStandsAtTheStartSide();
};

// The body shows when there are children and the card is either expanded or has no toggle. With no
// children it stays hidden, whatever the two flags say.
void TestPageFrames::sectionOpenness_data()
{
    QTest::addColumn<bool>("toggleable");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("children");
    QTest::addColumn<bool>("bodyShown");
    QTest::newRow("no toggle: open though not expanded") << false << false << 2 << true;
    QTest::newRow("toggle, folded") << true << false << 2 << false;
    QTest::newRow("toggle, expanded") << true << true << 2 << true;
    QTest::newRow("expanded without children: header only") << true << true << 0 << false;
    QTest::newRow("always open without children: header only") << false << true << 0 << false;
}

void TestPageFrames::sectionOpenness()
{
    QFETCH(bool, toggleable);
    QFETCH(bool, expanded);
    QFETCH(int, children);
    QFETCH(bool, bodyShown);
    std::unique_ptr<CollapsibleSectionCard> card(section(toggleable, expanded, children));
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    // Read at once, without polling: a card that is only being shown must already stand at its end
    // value, not animate towards it.
    QCOMPARE(card->revealed(), bodyShown ? 1.0 : 0.0);
    // A margin separates a header alone from a header with a body. With a header of 50 this is 52,
    // and the card counts as open from a height of 63.
    const int headerOnly = card->header()->height() + 2;
    QCOMPARE(card->height() > headerOnly + 10, bodyShown);

    // A tap on the header toggles only a section that has a toggle action.
    const bool before = card->isExpanded();
    QTest::mouseClick(card->header(), Qt::LeftButton);
    QCOMPARE(card->isExpanded(), toggleable ? !before : before);
}

void TestPageFrames::foldingAnimatesHeightAndChevron()
{
    // Declared before the host, so it is destroyed after the widgets.
    test::ScaledClock clock(10);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    CollapsibleSectionCard* card = section(true, true, 3);
    // The layout gives the card to the host, which deletes it.
    layout->addWidget(card);
    // The stretch takes the spare room of the 500 px host, so the card need not fill it and its
    // height can follow the fold.
    layout->addStretch();
    host.resize(380, 500);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The open height is kept as the measure: folding must go below it, and unfolding must come
    // back to exactly this value.
    const int open = card->height();
    QCOMPARE(card->chevronTurn(), 0.5);

    QTest::mouseClick(card->header(), Qt::LeftButton);
    QVERIFY(!card->isExpanded());
    QVERIFY(card->revealed() > 0); // still on its way, not cut at once
    QTRY_COMPARE(card->revealed(), 0.0);
    QTRY_COMPARE(card->chevronTurn(), 0.0);
    QTRY_VERIFY(card->height() < open);

    QTest::mouseClick(card->header(), Qt::LeftButton);
    QTRY_COMPARE(card->revealed(), 1.0);
    QTRY_COMPARE(card->height(), open);
}

void TestPageFrames::progressBarPushesTheBodyDown()
{
    auto* body = new QWidget;
    ProgressPageFrame page(QStringLiteral("Restore"), body);
    page.resize(400, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const int top = body->y();
    // QRect's bottom is the last row inside, y + height - 1, so a 600 px page ends at 599.
    QCOMPARE(body->geometry().bottom(), page.height() - 1); // no bottom action: the body goes down to the edge
    page.setBusy(true);
    // The bar takes 2 px from the top of the body while busy, and the next check wants them given
    // back.
    QTRY_COMPARE(body->y(), top + 2);
    page.setBusy(false);
    QTRY_COMPARE(body->y(), top);

    auto* action = new QWidget;
    action->setFixedHeight(52);
    page.setBottomAction(action);
    // The action is mapped into page coordinates because it may sit inside another widget. In a
    // 600 px page its last row is 589, which leaves 10 px below it. Being 52 high, it starts at
    // 538, and the body must end above that.
    QTRY_COMPARE(action->mapTo(&page, QPoint(0, action->height() - 1)).y(), page.height() - 1 - 10);
    QCOMPARE(action->mapTo(&page, QPoint(0, 0)).x(), 14);
    QVERIFY(body->geometry().bottom() < action->mapTo(&page, QPoint(0, 0)).y());
}

void TestPageFrames::retryRunsTheLoadAndShowsPlainText()
{
    int loads = 0;
    const QString message = QStringLiteral("<b>Gateway</b> said <img src=x>");
    ErrorRetryView view(message, [&loads] { ++loads; });
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mouseClick(view.retryButton(), Qt::LeftButton);
    // A second click must load again, so the first one may not leave the button disabled.
    QTest::mouseClick(view.retryButton(), Qt::LeftButton);
    QCOMPARE(loads, 2);
    auto* label = view.findChild<QLabel*>();
    QVERIFY(label);
    // The label may carry invisible direction isolates around the message, so they are taken off
    // before comparing.
    QCOMPARE(withoutIsolates(label->text()), message);
    // With QLabel's default automatic format this message would count as rich text, and its tags
    // would be interpreted instead of shown.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->wordWrap());
}

// The first row rounds the top, the last rounds the bottom, and every row but the last has a
// divider. A single row is both first and last.
void TestPageFrames::groupedRowShapes_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("last");
    QTest::addColumn<bool>("topRounded");
    QTest::addColumn<bool>("bottomRounded");
    QTest::addColumn<bool>("divider");
    QTest::newRow("only row: all corners, no divider") << true << true << true << true << false;
    QTest::newRow("first row") << true << false << true << false << true;
    QTest::newRow("middle row") << false << false << false << false << true;
    QTest::newRow("last row") << false << true << false << true << false;
}

void TestPageFrames::groupedRowShapes()
{
    QFETCH(bool, first);
    QFETCH(bool, last);
    QFETCH(bool, topRounded);
    QFETCH(bool, bottomRounded);
    QFETCH(bool, divider);
    auto* content = new QWidget;
    content->setFixedHeight(60);
    GroupedRowFrame frame(first, last, content);
    frame.resize(300, 62);
    const QPainterPath shape = frame.shape();
    // A point 2 px in from both edges falls outside a rounded corner but inside a square one. With
    // a radius of 10 it is 11.3 from the arc's centre, so it is outside.
    QCOMPARE(!shape.contains(QPointF(2, 2)), topRounded);
    QCOMPARE(!shape.contains(QPointF(2, frame.height() - 2)), bottomRounded);
    QVERIFY(shape.contains(QPointF(150, 30)));

    // The frame is never shown; grab renders it all the same.
    const QImage image = frame.grab().toImage();
    const QColor middleBottom = image.pixelColor(150, image.height() - 1);
    QCOMPARE(middleBottom == QColor(0xE2E4EA), divider);
    // The divider stops 14 short of the edges.
    if (divider)
        QVERIFY(image.pixelColor(7, image.height() - 1) != QColor(0xE2E4EA));
}

// Types match by exact case. The capitalised name and the empty string both end at Icon::devices.
void TestPageFrames::brandIcons_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Icon>("icon");
    QTest::newRow("mikrotik") << "mikrotik" << Icon::router;
    QTest::newRow("capitalised is not a match") << "MikroTik" << Icon::devices;
    QTest::newRow("ubnt") << "ubnt" << Icon::wifiTethering;
    QTest::newRow("cisco") << "cisco" << Icon::hub;
    QTest::newRow("empty") << "" << Icon::devices;
}

void TestPageFrames::brandIcons()
{
    QFETCH(QString, type);
    QFETCH(Icon, icon);
    QCOMPARE(deviceBrandIcon(type), icon);
}

void TestPageFrames::busyDeviceRowIgnoresTaps()
{
    QWidget list;
    auto* layout = new QVBoxLayout(&list);
    // Both rows report into one list, so a call from the busy row would show up here too.
    QList<bool> asked;
    auto* idle = new MonitoredDeviceRow;
    idle->setDevice(QStringLiteral("North"), QStringLiteral("10.0.0.1"), QStringLiteral("ubnt"), true);
    idle->setOnChanged([&asked](bool v) { asked.append(v); });
    auto* busy = new MonitoredDeviceRow;
    busy->setDevice(QStringLiteral("South"), QStringLiteral("10.0.0.2"), QStringLiteral("ubnt"), false);
    busy->setOnChanged([&asked](bool v) { asked.append(v); });
    busy->setBusy(true);
    layout->addWidget(idle);
    layout->addWidget(busy);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The busy row is clicked first, while the list is still empty, so an entry could only come
    // from it.
    QTest::mouseClick(busy, Qt::LeftButton, {}, QPoint(40, busy->height() / 2));
    QVERIFY(asked.isEmpty());
    QVERIFY(!busy->monitoredSwitch()->isVisible());

    QTest::mouseClick(idle, Qt::LeftButton, {}, QPoint(40, idle->height() / 2));
    QTest::mouseClick(idle->monitoredSwitch(), Qt::LeftButton);
    // The row and its switch both ask for the opposite of the saved true. Had the first tap
    // changed the switch by itself, the second would have asked for true.
    QCOMPARE(asked, (QList<bool>{false, false}));
    // The switch keeps showing the saved value until the owner applies the change.
    QVERIFY(idle->monitoredSwitch()->isChecked());
}

// The slots defined below still belong to the test, since the class already declares them.
QTEST_MAIN(TestPageFrames)
#include "tst_page_frames.moc"

void TestPageFrames::titleStandsAtTheStartSide_data()
{
    // Page direction and title script are crossed, so a title placed by its own letters fails in
    // the two mixed rows.
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("title");
    QTest::newRow("Arabic page, Latin name") << true << QStringLiteral("ali@fiber.iq");
    QTest::newRow("Arabic page, Arabic title") << true << QStringLiteral("المشتركون");
    QTest::newRow("English page, Arabic name") << false << QStringLiteral("علي حسين");
    QTest::newRow("English page, Latin title") << false << QStringLiteral("Subscribers");
}

// Qt would stand a title by its own script; it must stand at the page's start side, next to the
// back button, whatever its letters. The page turns its direction after the bar is made.
void TestPageFrames::titleStandsAtTheStartSide()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QString, title);
    PageFrame frame(title);
    frame.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    frame.resize(420, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QLabel* label = frame.appBar()->titleLabel();
    const QImage image = label->grab().toImage();
    // The top right corner serves as background, as no letter is expected to reach it.
    const QColor background = image.pixelColor(image.width() - 1, 0);
    // Both bounds start beyond the opposite ends, so the first inked pixel sets them both. If
    // there is no ink, last stays at -1 and the check after the loop fails.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAbs(image.pixelColor(x, y).lightness() - background.lightness()) > 60) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    QVERIFY(last >= 0);
    const qreal dpr = image.devicePixelRatio();
    // The grab is in device pixels, so the 8 px allowance is scaled too, to 16 at a ratio of 2. At
    // a ratio of 1, a 300 px wide label needs ink at column 292 or later from right to left, or at
    // column 8 or earlier from left to right.
    const int slack = int(8 * dpr);
    if (rightToLeft)
        QVERIFY2(last >= image.width() - slack,
            qPrintable(QStringLiteral("ink ends at %1 of %2").arg(last).arg(image.width())));
    else
        QVERIFY2(first <= slack, qPrintable(QStringLiteral("ink starts at %1").arg(first)));
}
