#include "app/kit/app_theme.h"
#include "app/kit/guide_pointer.h"
#include "app/kit/reduced_motion.h"
#include "tests/support/scaled_clock.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

GuidePointerTargets input(int targets)
{
    GuidePointerTargets in;
    in.origin = QRectF(200, 10, 80, 40);
    in.originColour = QColor(0x43B649);
    const QList<QColor> colours{QColor(0x43B649), QColor(0x3FA9E5), QColor(0xFF7A45)};
    for (int i = 0; i < targets; ++i)
        in.targets.append({colours[i % 3], QRectF(20, 120 + i * 180, 440, 160)});
    return in;
}

// A plain widget that counts its paints.
class PaintCounter final : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(0xEEEEEE));
    }
};

int channelGap(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
        std::abs(a.alpha() - b.alpha())});
}

} // namespace

// The guide pointer's choreography, colours and start rules.
class TestGuidePointer : public QObject
{
    Q_OBJECT

private slots:
    void lerpOklabEnds_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::newRow("green to blue") << QColor(0x43B649) << QColor(0x3FA9E5);
        QTest::newRow("white to black") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("translucent orange to violet") << QColor(255, 122, 69, 40) << QColor(0x8B5CF6);
    }
    void lerpOklabEnds()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QVERIFY(channelGap(lerpOklab(a, b, 0), a) <= 1);
        QVERIFY(channelGap(lerpOklab(a, b, 1), b) <= 1);
        QVERIFY(channelGap(lerpOklab(a, a, 0.37), a) <= 1);
        // Half way between white and black in OKLab is a mid grey, lighter than the sRGB average.
        const QColor mid = lerpOklab(Qt::white, Qt::black, 0.5);
        QVERIFY(mid.red() == mid.green() && mid.green() == mid.blue());
        QVERIFY(mid.red() > 90 && mid.red() < 120);
    }

    void choreographyVisitsEveryPhase()
    {
        GuidePointerModel model(7);
        const GuidePointerTargets in = input(3);
        QList<GuidePointerModel::Phase> seen;
        QSet<int> orbited;
        for (int i = 0; i < 60 * 30 && orbited.size() < 3; ++i) {
            model.step(in, 1.0 / 60);
            if (seen.isEmpty() || seen.last() != model.phase())
                seen.append(model.phase());
            if (model.phase() == GuidePointerModel::Phase::orbit)
                orbited.insert(model.orbitIndex());
            // The trail never runs much past 64 px.
            QVERIFY(model.trailLength() <= 64 + 12);
        }
        using P = GuidePointerModel::Phase;
        QCOMPARE(seen.mid(0, 5), (QList<P>{P::circle, P::drop, P::orbit, P::fly, P::orbit}));
        QCOMPARE(orbited.size(), 3);
    }

    void highlightFollowsTheOrbitedCard()
    {
        GuidePointerModel model(3);
        const GuidePointerTargets in = input(2);
        int steps = 0;
        while (model.phase() != GuidePointerModel::Phase::orbit && steps++ < 2000)
            model.step(in, 1.0 / 60);
        // It fell straight down from the bottom of the origin's ring onto the first card's top.
        QCOMPARE(*model.head(), QPointF(240, 120));
        QCOMPARE(model.orbitIndex(), 0);
        for (int i = 0; i < 40 && model.phase() == GuidePointerModel::Phase::orbit; ++i)
            model.step(in, 1.0 / 60);
        QVERIFY(model.highlight(0) > 0.85);
        QVERIFY(model.highlight(1) < 0.01);
        QVERIFY(model.circleness() < 0.05);
    }

    void aSingleCardIsCircledBothWays()
    {
        GuidePointerModel model(11);
        const GuidePointerTargets in = input(1);
        QSet<int> directions;
        for (int i = 0; i < 60 * 40; ++i) {
            model.step(in, 1.0 / 60);
            QVERIFY(model.phase() != GuidePointerModel::Phase::fly);
            if (model.phase() == GuidePointerModel::Phase::orbit)
                directions.insert(model.orbitDirection());
        }
        QCOMPARE(model.phase(), GuidePointerModel::Phase::orbit);
        QCOMPARE(directions.size(), 2);
    }

    void outlinesAreRebuiltWhenTheCardsChange()
    {
        GuidePointerModel model(5);
        int steps = 0;
        while (model.phase() != GuidePointerModel::Phase::orbit && steps++ < 2000)
            model.step(input(3), 1.0 / 60);
        QVERIFY(model.outlineCacheSize() >= 1);
        // A card that cannot be measured is left out; the cache starts again.
        model.step(input(2), 1.0 / 60);
        QVERIFY(model.outlineCacheSize() <= 1);
        QVERIFY(model.orbitIndex() < 2);
        // One card fewer than the orbited index: back to the first.
        model.step(input(1), 1.0 / 60);
        QCOMPARE(model.orbitIndex(), 0);
    }

    void painterDrawsNothingWithoutInput()
    {
        GuidePointerModel model(1);
        QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            GuidePointerPainter{&model, true}.paint(p);
        }
        for (int y = 0; y < canvas.height(); y += 10)
            for (int x = 0; x < canvas.width(); x += 10)
                QCOMPARE(canvas.pixelColor(x, y).alpha(), 0);
        QVERIFY((GuidePointerPainter{&model, true}.bounds().isNull()));
    }

    void pointerWaitsThenRunsAndVanishesUnderReducedMotion()
    {
        ScaledClock clock(20);
        QWidget area;
        area.resize(480, 700);
        auto* col = new QVBoxLayout(&area);
        auto* logo = new QWidget(&area);
        logo->setFixedSize(80, 40);
        auto* card = new QWidget(&area);
        card->setFixedHeight(160);
        auto* hidden = new QWidget(&area);
        hidden->setFixedHeight(160);
        hidden->hide();
        col->addWidget(logo, 0, Qt::AlignHCenter);
        col->addWidget(card);
        col->addWidget(hidden);
        col->addStretch(1);
        auto* pointer
            = new GuidePointer(&area, logo, QColor(0x43B649), {{card, QColor(0x43B649)}, {hidden, QColor(0xFF7A45)}});
        area.show();
        // The start waits 1.1 s, a few scaled frames: it is read before any event can end it.
        QVERIFY(pointer->isStartPending());
        QVERIFY(!pointer->isTicking());
        QVERIFY(clock.waits().contains(std::chrono::milliseconds(1100)));
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(pointer->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_VERIFY(pointer->isTicking());
        QTRY_VERIFY(pointer->model()->phase() != GuidePointerModel::Phase::none);
        // The hidden card is left out of the measured input.
        QCOMPARE(pointer->measure()->targets.size(), 1);

        ReducedMotion::instance().setValue(true);
        QVERIFY(!pointer->isTicking());
        QCOMPARE(pointer->model()->phase(), GuidePointerModel::Phase::none);
        QVERIFY(!pointer->model()->head());
        ReducedMotion::instance().setValue(false);
        QVERIFY(pointer->isStartPending());
        QTRY_VERIFY(pointer->isTicking());
    }

    // The pointer repaints its own pieces, not the whole overlay: a widget that lies between the
    // origin and the target, away from the path, is not painted again while the comet circles,
    // drops and laps the card. With nothing to point at, the frame clock rests until a target comes.
    void pointerRepaintsOnlyItsPiecesAndRestsWithoutTargets()
    {
        ScaledClock clock(20);
        QWidget area;
        area.resize(600, 640);
        auto* logo = new QWidget(&area);
        logo->setGeometry(20, 20, 80, 40);
        auto* card = new PaintCounter(&area);
        card->setGeometry(300, 420, 250, 150);
        auto* bystander = new PaintCounter(&area);
        bystander->setGeometry(400, 20, 150, 150);
        auto* pointer = new GuidePointer(&area, logo, QColor(0x43B649), {});
        area.show();
        QVERIFY(pointer->isStartPending());
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(!pointer->isStartPending());
        QVERIFY(!pointer->isTicking());
        QCOMPARE(pointer->model()->phase(), GuidePointerModel::Phase::none);

        pointer->setTargets({{card, QColor(0x3FA9E5)}});
        QTRY_VERIFY(pointer->isTicking());
        QTRY_COMPARE(pointer->model()->phase(), GuidePointerModel::Phase::circle);
        const int before = bystander->paints;
        QVERIFY(QTest::qWaitFor([&] { return pointer->model()->phase() == GuidePointerModel::Phase::orbit; }, 20000));
        const int firstDirection = pointer->model()->orbitDirection();
        // A whole lap: the comet turns round at its end.
        QVERIFY(QTest::qWaitFor([&] { return pointer->model()->orbitDirection() != firstDirection; }, 20000));
        QVERIFY(card->paints > 10);
        QCOMPARE(bystander->paints, before);
    }
};

QTEST_MAIN(TestGuidePointer)
#include "tst_guide_pointer.moc"
