#include "app/kit/app_fonts.h"
#include "app/kit/text_labels.h"

#include <QImage>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRounding = 2;

// The label's own picture over an opaque ground, as a list shows it.
QImage pictureOf(QLabel& label)
{
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A plain label set up as the cached one is, for the picture it must match.
void setUp(QLabel& label, const QString& text, Qt::Alignment align, bool wrap, Qt::LayoutDirection direction)
{
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
    label.setFont(appFont(12, 700));
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, QColor(0x22, 0x66, 0xAA));
    label.setPalette(pal);
    label.setAlignment(align);
    label.setWordWrap(wrap);
    label.setLayoutDirection(direction);
    label.resize(150, 44);
}

// The largest difference of one colour channel between two pictures of one size. Text drawn into
// a transparent picture and then copied rounds its partly covered pixels a little otherwise than
// text drawn on the ground.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

class TestCachedTextLabel : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsAPlainLabel_data();
    void drawsAsAPlainLabel();
    void aChangeShowsAtOnce();
};

void TestCachedTextLabel::drawsAsAPlainLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("rtl");
    const int startCentre = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("latin, start") << u"Sector 12"_s << startCentre << false << false;
    QTest::newRow("latin in a right-to-left card") << u"10.30.0.1"_s << startCentre << false << true;
    QTest::newRow("arabic, start") << u"برج الشمال"_s << startCentre << false << true;
    QTest::newRow("arabic in a left-to-right card") << u"برج الشمال"_s << startCentre << false << false;
    QTest::newRow("absolute right") << u"Sector 12"_s << int(Qt::AlignAbsolute | Qt::AlignRight) << false << true;
    QTest::newRow("centred, wrapped") << u"a name long enough to wrap on two lines"_s << int(Qt::AlignCenter) << true
                                      << false;
    QTest::newRow("a tab") << u"a\tb"_s << startCentre << false << false;
}

void TestCachedTextLabel::drawsAsAPlainLabel()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(bool, wrap);
    QFETCH(bool, rtl);
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    QLabel plain;
    CachedTextLabel cached;
    setUp(plain, text, Qt::Alignment(align), wrap, direction);
    setUp(cached, text, Qt::Alignment(align), wrap, direction);
    const QImage expected = pictureOf(plain);
    QVERIFY(largestDifference(pictureOf(cached), expected) <= kRounding);
    // The second paint comes from the picture.
    QVERIFY(largestDifference(pictureOf(cached), expected) <= kRounding);
}

// Text, colour, font and enabled state each change what the label shows at its next paint.
void TestCachedTextLabel::aChangeShowsAtOnce()
{
    QLabel plain;
    CachedTextLabel cached;
    for (QLabel* label : {static_cast<QLabel*>(&plain), static_cast<QLabel*>(&cached)})
        setUp(*label, u"online"_s, Qt::AlignLeft | Qt::AlignVCenter, false, Qt::LeftToRight);
    pictureOf(cached);
    const std::function<void(QLabel&)> changes[] = {
        [](QLabel& l) { l.setText(u"offline"_s); },
        [](QLabel& l) {
            QPalette pal = l.palette();
            pal.setColor(QPalette::WindowText, Qt::red);
            l.setPalette(pal);
        },
        [](QLabel& l) { l.setFont(appFont(14, 400)); },
        [](QLabel& l) { l.setEnabled(false); },
        [](QLabel& l) { l.resize(90, 30); },
    };
    for (const auto& change : changes) {
        change(plain);
        change(cached);
        QVERIFY(largestDifference(pictureOf(cached), pictureOf(plain)) <= kRounding);
    }
}

QTEST_MAIN(TestCachedTextLabel)
#include "tst_cached_text_label.moc"
