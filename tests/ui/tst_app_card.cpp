/*
 * Checks the glow shadows of cards, the taps and fading of gradient buttons, and what busy buttons
 * paint. Some tests read the values a widget reports, such as its shadows and colours; others show
 * it in a window and look at the ShadowCaster beside the card, or grab the widget and examine its
 * pixels. The theme is one shared instance, so init puts it back to light and online before each
 * run, and a test that needs another state sets it itself.
 */
#include "app/kit/app_card.h"
#include "app/kit/app_theme.h"
#include "app/kit/gradient_button.h"
#include "app/kit/panel_sign_in.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;

namespace {
// Searches the siblings of w, because a card's shadow is painted by a separate widget under the
// same parent, recognised here by a geometry that encloses the card's. So w must already have a
// parent, and the first enclosing caster wins if there are several. Returns nullptr when none
// encloses it.
ShadowCaster* casterOf(QWidget* w)
{
    for (auto* c : w->parentWidget()->findChildren<ShadowCaster*>(Qt::FindDirectChildrenOnly))
        if (c->geometry().contains(w->geometry()))
            return c;
    return nullptr;
}
// The columns (first, last) holding near-white pixels in the middle band, below the rounded
// corners: what a busy button draws on its gradient.
std::pair<int, int> whiteColumns(const QImage& image)
{
    // Starting at the width and at -1 makes an image without white come back with last below
    // first, such as (320, -1) for a 320 wide button.
    int first = image.width();
    int last = -1;
    // A 52 high button is scanned from row 16 to row 35; an image of 32 rows or fewer has no
    // middle band and yields no columns.
    for (int y = 16; y < image.height() - 16; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // All three channels must be high: the gradient colour 0x8B5CF6 fails with a red of
            // 139, while slightly blended edges of white strokes still count.
            if (c.alpha() > 200 && c.red() > 235 && c.green() > 235 && c.blue() > 235) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}
} // namespace

class TestAppCard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so a row that leaves the
    // theme dark or offline cannot change the result of the next one.
    void init()
    {
        AppTheme::instance().setLight(true);
        AppTheme::instance().setOffline(false);
    }
    void shadowsByThemeAndGlow_data();
    void shadowsByThemeAndGlow();
    void glowingCardFollowsThePalette();
    void plainCardHasNoGlowAndDoesNotListen();
    void shadowFollowsTheCard();
    void opaqueCardsGlowIsDrawnOnlyAroundIt();
    void gradientButtonTaps_data();
    void gradientButtonTaps();
    void inactiveGradientIsFadedWithoutShadow();
    void busyButtonsSayWhatTheyDo_data();
    void busyButtonsSayWhatTheyDo();
};

void TestAppCard::shadowsByThemeAndGlow_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<qreal>("glow");
    QTest::addColumn<int>("count");
    QTest::newRow("light default glow: accent glow and soft drop") << true << 6.0 << 2;
    QTest::newRow("dark default glow: one shadow") << false << 6.0 << 1;
    QTest::newRow("light without glow") << true << 0.0 << 0;
    QTest::newRow("dark without glow") << false << 0.0 << 0;
    // A negative glow must count as none, not give shadows with a negative blur.
    QTest::newRow("negative glow") << true << -2.0 << 0;
}

void TestAppCard::shadowsByThemeAndGlow()
{
    QFETCH(bool, light);
    QFETCH(qreal, glow);
    QFETCH(int, count);
    AppTheme::instance().setLight(light);
    AppCard card;
    card.setGlow(glow);
    const QList<BoxShadow> shadows = card.shadows();
    QCOMPARE(shadows.size(), count);
    if (count > 0) {
        // With a glow of 6 the first shadow is moved down by 3 and blurred by 9.6; the second one,
        // present in the light theme, is blurred by 12.
        QCOMPARE(shadows[0].offset, QPointF(0, glow / 2));
        QCOMPARE(shadows[0].blurRadius, 1.6 * glow);
        QCOMPARE(shadows[0].spread, -1.0);
        QCOMPARE(shadows[0].color.rgba(), light ? 0x1F6D28D9u : 0x3D3D9EFFu);
    }
    if (count > 1) {
        QCOMPARE(shadows[1].blurRadius, 2 * glow);
        // rgb() leaves out the alpha, so only the hue of the soft drop is fixed here, not its
        // strength.
        QCOMPARE(shadows[1].color.rgb(), QColor(0x0F172A).rgb());
    }
    // Fill and border whatever the glow.
    QCOMPARE(card.fillColor(), light ? QColor(0xFFFFFF) : QColor(0x1E2129));
    QCOMPARE(card.strokeColor().rgba(), light ? 0xFFE2E4EAu : 0x1FFFFFFFu);
}

void TestAppCard::glowingCardFollowsThePalette()
{
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* card = new AppCard;
    card->setFixedHeight(60);
    // Adding the card to the layout makes it a child of screen, which then owns it and gives
    // casterOf a parent to search.
    layout->addWidget(card);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    ShadowCaster* caster = casterOf(card);
    QVERIFY(caster);
    QCOMPARE(caster->shadows().first().color.rgba(), 0x1F6D28D9u);

    // The caster found above is kept through both changes, so the same widget has to take the new
    // shadows. The accent changes while the light alpha 0x1F stays; going dark, still offline,
    // raises the alpha to 0x3D and drops the second shadow.
    AppTheme::instance().setOffline(true);
    QCOMPARE(caster->shadows().first().color.rgba(), 0x1FDC2626u);
    AppTheme::instance().setLight(false);
    QCOMPARE(caster->shadows().size(), 1);
    QCOMPARE(caster->shadows().first().color.rgba(), 0x3DFF6B6Bu);
}

void TestAppCard::plainCardHasNoGlowAndDoesNotListen()
{
    AppCard card;
    card.setPlain(true);
    QVERIFY(card.shadows().isEmpty());
    // disconnect returns false when it finds no matching connection, which shows that a plain card
    // is not subscribed to theme changes.
    QVERIFY(!QObject::disconnect(&AppTheme::instance(), &AppTheme::themeChanged, &card, nullptr));
    card.setPlain(false);
    QCOMPARE(card.shadows().size(), 2);
}

void TestAppCard::shadowFollowsTheCard()
{
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* card = new AppCard;
    card->setFixedHeight(80);
    layout->addWidget(card);
    screen.resize(300, 200);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    ShadowCaster* caster = casterOf(card);
    QVERIFY(caster && caster->isVisible());
    QVERIFY(caster->geometry().contains(card->geometry()));

    card->setFixedHeight(120);
    // The new height arrives through the layout once events are processed, so it is waited for
    // before the caster's geometry is compared.
    QTRY_COMPARE(card->height(), 120);
    QVERIFY(caster->geometry().contains(card->geometry()));
    card->hide();
    QVERIFY(!caster->isVisible());
    card->setGlow(0);
    card->show();
    QVERIFY(!caster->isVisible()); // nothing to draw
}

// A card that says its ground is opaque gets the same picture with the glow's middle left out.
void TestAppCard::opaqueCardsGlowIsDrawnOnlyAroundIt()
{
    for (const bool light : {true, false}) {
        AppTheme::instance().setLight(light);
        QImage shots[2];
        QImage glows[2];
        // The flag serves as the index: 0 holds the pictures of the ordinary card, 1 those of the
        // opaque one. The images live outside this loop because screen, card and caster are
        // destroyed at the end of each pass.
        for (const bool opaque : {false, true}) {
            QWidget screen;
            auto* layout = new QVBoxLayout(&screen);
            layout->setContentsMargins(13, 17, 11, 9); // odd offsets: the glow's origin is fractional
            auto* card = new AppCard;
            card->setRadius(18);
            card->setGlow(3);
            card->setFixedHeight(97);
            card->setProperty("orvexOpaqueBox", opaque);
            layout->addWidget(card);
            screen.resize(301, 160);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            shots[opaque] = screen.grab().toImage();
            ShadowCaster* caster = casterOf(card);
            QVERIFY(caster);
            glows[opaque] = QImage(caster->size(), QImage::Format_ARGB32_Premultiplied);
            glows[opaque].fill(Qt::transparent);
            // Empty render flags leave out the window background and children, so the image holds
            // only what the caster itself paints.
            caster->render(&glows[opaque], {}, {}, QWidget::RenderFlags());
        }
        // The card covers the middle of its glow, so the whole screen must look the same either
        // way; only the caster's own picture below can show that the middle was left out.
        QCOMPARE(shots[1], shots[0]);
        const QPoint middle = glows[0].rect().center();
        QVERIFY(qAlpha(glows[0].pixel(middle)) > 0);
        QCOMPARE(qAlpha(glows[1].pixel(middle)), 0);
        // The band around the card is still drawn.
        QCOMPARE(glows[1].pixel(middle.x(), 2), glows[0].pixel(middle.x(), 2));
    }
}

void TestAppCard::gradientButtonTaps_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("taps");
    QTest::newRow("enabled") << true << false << 1;
    QTest::newRow("busy though enabled") << true << true << 0;
    QTest::newRow("disabled") << false << false << 0;
}

void TestAppCard::gradientButtonTaps()
{
    QFETCH(bool, enabled);
    QFETCH(bool, busy);
    QFETCH(int, taps);
    GradientButton button(QStringLiteral("Save"));
    button.setEnabled(enabled);
    button.setBusy(busy);
    button.resize(200, 52);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    // Each row's taps value counts for one input, and two are sent, a mouse click and the space
    // key: 2 signals when enabled, 0 when busy or disabled.
    QCOMPARE(clicked.size(), taps * 2);
}

void TestAppCard::inactiveGradientIsFadedWithoutShadow()
{
    GradientButton button(QStringLiteral("Save"));
    QCOMPARE(button.shadows().size(), 1);
    QCOMPARE(
        button.shadows().first().color.rgba(), QColor::fromRgbF(0x8B / 255.0, 0x5C / 255.0, 0xF6 / 255.0, 0.3).rgba());
    button.setEnabled(false);
    const QList<QColor> colors = button.effectiveColors();
    QCOMPARE(colors.size(), 2);
    QCOMPARE(colors[0].rgb(), QColor(0x8B5CF6).rgb());
    QCOMPARE(colors[1].rgb(), QColor(0x6D28D9).rgb());
    // The fade lies in the alpha alone, as the rgb values above stay those of the active gradient.
    // Rounding to whole percent absorbs the precision lost when QColor stores 0.4 as an integer.
    QCOMPARE(qRound(colors[0].alphaF() * 100), 40);
    QVERIFY(button.shadows().isEmpty());
    // Enabled again first, so that being busy is the only reason left for the missing shadow.
    button.setEnabled(true);
    button.setBusy(true);
    QVERIFY(button.shadows().isEmpty());
}

void TestAppCard::busyButtonsSayWhatTheyDo_data()
{
    QTest::addColumn<bool>("signInButton");
    QTest::addColumn<QString>("busyText");
    QTest::addColumn<bool>("wide");
    const QString longText = QStringLiteral("Connecting to the company network through a very long way round");
    // Two kinds of button by three texts give six rows; only those with a text expect wide
    // content.
    for (const bool signIn : {false, true}) {
        const char* kind = signIn ? "sign-in " : "gradient ";
        QTest::newRow(QByteArray(kind).append("spinner alone").constData()) << signIn << QString() << false;
        QTest::newRow(QByteArray(kind).append("text beside").constData())
            << signIn << QStringLiteral("Signing in…") << true;
        QTest::newRow(QByteArray(kind).append("long text elided").constData()) << signIn << longText << true;
    }
}

// Busy with a text, the button shows it beside its spinner within its bounds; without one it keeps
// the lone centred spinner every other caller has.
void TestAppCard::busyButtonsSayWhatTheyDo()
{
    QFETCH(bool, signInButton);
    QFETCH(QString, busyText);
    QFETCH(bool, wide);
    std::unique_ptr<QAbstractButton> button;
    if (signInButton) {
        // This button gets its text before it turns busy and the gradient one after, so the rows
        // go through both orders of the calls.
        auto* b = new PanelSignInButton(PanelSignInButton::Brand::sas4, QStringLiteral("Sign in"));
        b->setBusyText(busyText);
        b->setBusy(true);
        button.reset(b);
    } else {
        auto* b = new GradientButton(QStringLiteral("Connect"));
        b->setBusy(true);
        b->setBusyText(busyText);
        button.reset(b);
    }
    button->resize(320, 52);
    const auto [first, last] = whiteColumns(button->grab().toImage());
    QVERIFY(last >= first);
    const int centre = 160;
    // The spinner alone must stay within columns 148 to 172 of the 320 wide button.
    if (!wide) {
        QVERIFY2(
            first >= centre - 12 && last <= centre + 12, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
        return;
    }
    // Spinner and text together must reach left of column 120 and right of 200, yet stay within 12
    // to 308, which the long text can only do by being shortened.
    QVERIFY2(first < centre - 40 && last > centre + 40, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
    QVERIFY2(first >= 12 && last <= 320 - 12, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
}

QTEST_MAIN(TestAppCard)
#include "tst_app_card.moc"
