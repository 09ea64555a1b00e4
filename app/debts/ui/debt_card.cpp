/*
 * Builds, paints and runs the cards of the debts list. DebtListEntry joins a head, a row of action
 * buttons, a body that opens, and a cover for deleted debtors; debtors reach it through
 * setDebtor() and rebind(), and busy marks, rights and theme through onStateChanged(). A closed
 * card puts off making its body rows and can be bound to another debtor. Its resting children
 * describe their appearance as key strings, by which the card puts down kept pictures and marks
 * those children as covered, so that they skip their own paint. Names shaped on a worker and the
 * text width tables are shared by the heads and belong to the UI thread.
 */
#include "app/debts/ui/debt_card.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debt_item_title.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debt_dialogs.h"
#include "app/debts/ui/debt_status_pieces.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/covered_paint.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/formatting.h"
#include "app/kit/guide_tour.h"
#include "app/kit/number_text.h"
#include "app/kit/shaped_lines.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/store/background_priority.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;
namespace ds = debts_style;

namespace {

// Severity matters for activations and months only; the other kinds have a fixed colour. The
// switch has no default, and the last return serves a value outside the enum.
QColor chipColor(DebtChipKind kind, int severity)
{
    switch (kind) {
    case DebtChipKind::activations:
    case DebtChipKind::months:
        return ds::severityColor(severity);
    case DebtChipKind::specials:
        return ds::violet();
    case DebtChipKind::partial:
        return ds::payGreen();
    case DebtChipKind::disabled:
        return ds::dangerRed();
    case DebtChipKind::deleted:
        return ds::deletedGrey();
    }
    return ds::deletedGrey();
}

// The fonts come from functions because measuring, painting and shaping ahead must agree on them:
// a width or shaped line made with another font would not fit what is drawn.
QFont nameFont()
{
    return appFont(15, 800);
}
QFont chipFont()
{
    return appFont(11, 700);
}
QFont noteFont()
{
    QFont f = appFont(12);
    f.setItalic(true);
    return f;
}
QFont totalFont()
{
    return appFont(19, 900);
}
QFont initialsFont()
{
    return appFont(16, 800);
}

// The widths the cards' heads measure their amounts and chips with, by text, one table a font: a
// keystroke rebinds a screenful of cards, and shaping the same few texts again cost more than the
// rest of the rebinding. UI thread.
qreal headTextWidth(QHash<QString, qreal>& widths, const QFont& font, const QString& text)
{
    if (const auto it = widths.constFind(text); it != widths.cend())
        return *it;
    // Emptied before the insert, so the new width survives the clearing and the table stays at
    // 4096 entries or fewer.
    if (widths.size() >= 4096) // amounts are many; a long session starts the table again
        widths.clear();
    return widths.insert(text, numberTextWidth(font, text)).value();
}

// The names of the last list, shaped on the UI layer's worker, for the heads' first drawings. UI
// thread.
struct ShapedNames
{
    std::unique_ptr<ShapedLineBook> book;
    std::unique_ptr<ShapedLineBook> initials; // the avatars'
    const void* shapedFrom = nullptr; // the list whose names were last asked for
    quint64 asked = 0; // moves with every list asked for; an older answer is dropped
};
// Created at the first call and kept until the program ends. shapeDebtorNamesAhead() fills it, and
// the heads and avatars read it when they paint.
ShapedNames& shapedNames()
{
    static ShapedNames names;
    return names;
}

// Prepares the animation without starting it; setBusy() and setState() do that. It runs from 0 to
// 1 in 1.4 seconds, loops without end, and repaints the owner at each step.
void startSpin(QVariantAnimation& spin, QWidget* owner)
{
    spin.setStartValue(0.0);
    spin.setEndValue(1.0);
    spin.setDuration(1400);
    spin.setLoopCount(-1);
    QObject::connect(&spin, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
}

} // namespace

// --- DebtCardActionButton

DebtCardActionButton::DebtCardActionButton(const QString& label, Icon icon, QColor color, bool filled, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_filled(filled)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    startSpin(m_spin, this);
    repaintOnThemeChange(this);
}

// An unchanged value returns early, because onStateChanged() passes the flag again whenever
// anything else about the card changed, and the spinner's animation needs starting or stopping
// only on a real change.
void DebtCardActionButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void DebtCardActionButton::setColor(QColor color)
{
    m_color = color;
    update();
}

// The 44 pixels cover the icon's 17, the gap's 6 and what paintFace() keeps free at the sides. A
// label of 60 gives a width of 104, which leaves 91 for content of 83, so nothing is scaled down.
QSize DebtCardActionButton::sizeHint() const
{
    const QFontMetricsF fm(appFont(13, 700));
    return QSize(int(fm.horizontalAdvance(text()) + 44), ds::kActionHeight);
}

// Far narrower than most labels need: the row may squeeze its buttons, and paintFace() then
// shrinks the text.
QSize DebtCardActionButton::minimumSizeHint() const
{
    return QSize(40, ds::kActionHeight);
}

// A busy button swallows the press, so it does not go down and no click follows. Unlike disabling
// it, this keeps the button at full opacity around its spinner.
void DebtCardActionButton::mousePressEvent(QMouseEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// The key has to name whatever paintFace() reads at rest, here the label, icon, colour, fill,
// enabled state and direction; size and pixel ratio are passed beside it. Something drawn but left
// out of the key would show up as another button's picture. A busy button has a turning spinner
// and so no key, which addRestLooks() takes as a reason to let the children paint themselves.
QString DebtCardActionButton::faceKey() const
{
    if (m_busy)
        return {};
    return u"debtAction|"_s + text() + u'|' + QString::number(int(m_icon)) + u'|' + QString::number(m_color.rgba())
        + u'|' + QString::number(int(m_filled)) + QString::number(int(isEnabled()))
        + QString::number(int(layoutDirection()));
}

void DebtCardActionButton::paintEvent(QPaintEvent*)
{
    if (takePaintCover(this, redirected(nullptr)))
        return; // its card at rest put it down already
    QPainter p(this);
    // The face of a button at rest is the same on every card: painted once per look.
    if (!m_busy) {
        paintCached(
            p, QPointF(0, 0), size(), devicePixelRatioF(), faceKey(), [this](QPainter& into) { paintFace(into); });
        return;
    }
    paintFace(p);
}

// Draws in the button's own coordinates into the painter it is given: the shared picture's at
// rest, the widget's own while busy.
void DebtCardActionButton::paintFace(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor content;
    if (m_filled) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, m_color);
        g.setColorAt(1, style::mixColors(m_color, Qt::black, 0.18));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        content = Qt::white;
    } else {
        p.setPen(QPen(withAlpha(m_color, 0.32), 1));
        p.setBrush(withAlpha(m_color, 0.12));
        content = m_color;
    }
    // Set before the first shape, so the ground, icon and label fade together.
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(r, 12, 12);

    QFont f = appFont(13, 700);
    QFontMetricsF fm(f);
    const qreal iconSize = 17;
    const qreal gap = 6;
    qreal textW = fm.horizontalAdvance(text());
    qreal total = iconSize + gap + textW;
    const qreal avail = r.width() - 12;
    if (total > avail && total > 0) {
        // Scaled down to fit, as one piece.
        const qreal k = avail / total;
        // With 80 pixels for content that needs 100, k is 0.8 and the font drops from 13 to 10
        // pixels; 8 is the floor. The text is measured again because glyph widths do not shrink
        // exactly in step with the font size.
        f.setPixelSize(std::max(8, int(13 * k)));
        fm = QFontMetricsF(f);
        textW = fm.horizontalAdvance(text());
        total = iconSize * k + gap * k + textW;
    }
    // The painter does not mirror by itself. x is the left edge of icon, gap and text taken as one
    // centred piece; right to left, the icon goes to that piece's right end and the text starts at
    // x.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = r.center().x() - total / 2;
    const QRectF iconRect(rtl ? x + total - iconSize : x, r.center().y() - iconSize / 2, iconSize, iconSize);
    const QRectF textRect(rtl ? x : x + iconSize + gap, r.top(), textW + 1, r.height());
    if (m_busy)
        CircularSpinner::paintSpinner(
            p, iconRect.adjusted(1.5, 1.5, -1.5, -1.5), m_spin.currentValue().toReal(), content, 2);
    else
        paintIcon(p, iconRect, m_icon, content, iconSize);
    p.setFont(f);
    p.setPen(content);
    p.drawText(textRect, Qt::AlignCenter, text());
}

// --- DebtAvatar

DebtAvatar::DebtAvatar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(ds::kAvatarSize, ds::kAvatarSize);
    setCursor(Qt::PointingHandCursor);
}

void DebtAvatar::setName(const QString& name)
{
    m_name = name;
    update();
}

// Takes the first character of the first two words: “omar ali saad” gives “OA”, a single word
// gives one letter and an empty name none. simplified() and SkipEmptyParts leave no empty word, so
// at(0) has a character to read. It is static because the shaping worker calls it without an
// avatar.
QString DebtAvatar::initialsOf(const QString& name)
{
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    QString out;
    for (const QString& w : words) {
        out += w.at(0);
        if (out.size() == 2)
            break;
    }
    return out.toUpper();
}

// Accepted even when nothing is emitted, so that the release does not go on to the head, which
// would open or close the card.
void DebtAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()) && isEnabled())
        emit tapped();
    event->accept();
}

namespace {

// A name's shade is an index into this list, so adding, removing or moving a pair changes the
// colours of debtors already known by them.
const QList<std::pair<QColor, QColor>>& avatarGradients()
{
    static const QList<std::pair<QColor, QColor>> gradients{
        {QColor(0x63, 0x66, 0xF1), QColor(0x8B, 0x5C, 0xF6)},
        {QColor(0x0E, 0xA5, 0xE9), QColor(0x22, 0xD3, 0xEE)},
        {QColor(0xF4, 0x3F, 0x5E), QColor(0xFB, 0x71, 0x85)},
        {QColor(0x10, 0xB9, 0x81), QColor(0x34, 0xD3, 0x99)},
        {QColor(0xF5, 0x9E, 0x0B), QColor(0xFB, 0xBF, 0x24)},
        {QColor(0xEC, 0x48, 0x99), QColor(0xA8, 0x55, 0xF7)},
    };
    return gradients;
}

// A plain polynomial hash that gives a name the same shade in each run, which Qt's own seeded hash
// would not. “AB” gives 65 * 31 + 66 = 2081, and 2081 % 6 = 5 picks the last pair. Unsigned
// arithmetic lets long names wrap without undefined behaviour, and an empty name gets shade 0.
int avatarShadeOf(const QString& name)
{
    uint hash = 0;
    for (const QChar ch : name)
        hash = hash * 31 + ch.unicode();
    return int(hash % uint(avatarGradients().size()));
}

} // namespace

// Holds the shade and the initials, not the name: debtors who share both look the same and can
// share a picture. The colours do not follow the theme, so it is not part of the key.
QString DebtAvatar::look() const
{
    return u"debtAvatar|"_s + QString::number(avatarShadeOf(m_name)) + u'|' + initials();
}

void DebtAvatar::paintEvent(QPaintEvent*)
{
    if (takePaintCover(this, redirected(nullptr)))
        return; // its card at rest put it down already
    // Drawn in place first and its picture made when idle, as its head's look.
    QPainter painter(this);
    paintOneItem(
        painter, this, look(), [this] { return look(); }, [this](QPainter& p) { paintLook(p); });
}

// Uses the same key and the same drawing as paintEvent(), which is what lets a picture made here
// be found there.
void DebtAvatar::pictureAhead() const
{
    pictureOneItemAhead(look(), size(), devicePixelRatioF(), [this](QPainter& p) { paintLook(p); });
}

void DebtAvatar::paintLook(QPainter& p) const
{
    const int shade = avatarShadeOf(m_name);
    const auto& gradients = avatarGradients();
    // A new debtor's initials go on his shade's disk, drawn once: the disk's smooth gradient edge
    // cost more than the letters.
    paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), u"debtAvatarDisk|"_s + QString::number(shade),
        [&](QPainter& disk) {
            const auto& [a, b] = gradients.at(shade);
            disk.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, width(), height());
            g.setColorAt(0, a);
            g.setColorAt(1, b);
            disk.setPen(Qt::NoPen);
            disk.setBrush(g);
            disk.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        });
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    p.setFont(initialsFont());
    // The book is null until the first shaped list has come back, and get() then hands on a null
    // pointer.
    drawOneLine(p, QRectF(rect()), Qt::AlignCenter, initials(), shapedNames().initials.get());
}

// --- DebtorHeaderRow

DebtorHeaderRow::DebtorHeaderRow(QWidget* parent) : QWidget(parent), m_avatar(new DebtAvatar(this))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// The chips are made and the kept geometry dropped before geometryFor() is called, since measure()
// reads the new debtor and his chips. The avatar stands in no layout and is placed by hand: with
// an unchanged width no resize event would come to do it.
void DebtorHeaderRow::setDebtor(const Debtor& debtor, const QString& language)
{
    m_debtor = debtor;
    m_language = language;
    m_chips = debtCardChips(debtor, language);
    m_geometry.reset();
    m_avatar->setName(debtorAvatarName(debtor));
    updateGeometry();
    m_avatar->setGeometry(visual(geometryFor(width()).avatar).toRect());
    update();
}

// Takes the card's opening progress, 0 closed and 1 open. restLook() gives a key at those two
// values only, so the head is painted directly while the arrow turns.
void DebtorHeaderRow::setArrowTurn(qreal turn)
{
    m_turn = turn;
    update();
}

// Only the avatar is disabled, so the head can still open and close the card.
void DebtorHeaderRow::setToggleBusy(bool busy)
{
    m_toggleBusy = busy;
    m_avatar->setEnabled(!busy);
}

// Remembers the geometry of the last width asked for, which spares painting, hit testing and
// layout a new measurement. It depends on the debtor and the language too, so setDebtor() has to
// clear it.
DebtorHeaderRow::Geometry DebtorHeaderRow::geometryFor(qreal width) const
{
    if (!m_geometry || m_geometry->first != width)
        m_geometry = std::pair{width, measure(width)};
    return m_geometry->second;
}

// Works in left-to-right coordinates, which visual() mirrors afterwards. It goes inward from the
// far end: at width 360 with a total 80 wide, the arrow starts at 340, the total at 254, and the
// name column ends at 246. The column keeps at least 20 pixels however narrow the card gets.
DebtorHeaderRow::Geometry DebtorHeaderRow::measure(qreal width) const
{
    Geometry g;
    g.avatar = QRectF(0, 0, ds::kAvatarSize, ds::kAvatarSize);
    static QHash<QString, qreal> totalWidths;
    static QHash<QString, qreal> smallWidths;
    static QHash<QString, qreal> chipWidths;
    // The amount and its currency stand in one column, so the wider of the two sets its width.
    const qreal totalW = std::max(headTextWidth(totalWidths, totalFont(), formatThousands(m_debtor.totalDebtFull)),
        headTextWidth(smallWidths, appFont(11, 600), appText(m_language, "currency_symbol")));
    const qreal arrowW = 20;
    g.arrow = QRectF(width - arrowW, 13, arrowW, 20);
    g.total = QRectF(g.arrow.left() - 6 - totalW, 2, totalW, 26);
    g.currency = QRectF(g.total.left(), g.total.bottom(), totalW, 15);
    const qreal left = ds::kAvatarSize + 11;
    const qreal right = g.total.left() - 8;
    const qreal columnW = std::max<qreal>(20, right - left);
    g.name = QRectF(left, 1, columnW, 21);
    qreal y = g.name.bottom() + 4;
    qreal x = left;
    const QFont chips = chipFont();
    qreal rowBottom = y;
    for (const DebtChip& chip : m_chips) {
        const qreal w = std::min(columnW, headTextWidth(chipWidths, chips, chip.text) + 16);
        // A chip that does not fit starts a new line, except the first on a line, which would only
        // leave an empty line above it. In a column of 200, chips of 90, 90 and 60 stand at 0, 94
        // and then, as 188 + 60 is over 200, at 0 again 23 pixels lower.
        if (x > left && x + w > left + columnW) {
            x = left;
            y = rowBottom + 3;
        }
        // One rectangle for each entry of m_chips, in the same order; paintHead() and
        // deletedChipRect() use one index for both lists.
        g.chips.append(QRectF(x, y, w, 20));
        rowBottom = y + 20;
        x += w + 4;
    }
    y = g.chips.isEmpty() ? g.name.bottom() : rowBottom;
    // A note of blanks takes no space: g.note stays an empty rectangle, which paintHead() tests
    // before drawing.
    if (!m_debtor.note.trimmed().isEmpty()) {
        g.note = QRectF(left, y + 4, columnW, 17);
        y = g.note.bottom();
    }
    // A head with a name alone is still as tall as its avatar.
    g.height = std::max<qreal>(ds::kAvatarSize, y + 1);
    return g;
}

QRectF DebtorHeaderRow::visual(const QRectF& logical) const
{
    return visualRect(layoutDirection(), QRectF(rect()), logical);
}

// Mirrored already, so it can be compared with a mouse position. Without such a chip the rectangle
// is empty and contains no point.
QRectF DebtorHeaderRow::deletedChipRect() const
{
    const Geometry g = geometryFor(width());
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        if (m_chips.at(i).kind == DebtChipKind::deleted)
            return visual(g.chips.at(i));
    return {};
}

// Rounded up, since a fraction cut off would clip the lowest line.
int DebtorHeaderRow::heightForWidth(int width) const
{
    return int(std::ceil(geometryFor(width).height));
}

QSize DebtorHeaderRow::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

void DebtorHeaderRow::resizeEvent(QResizeEvent*)
{
    m_avatar->setGeometry(visual(geometryFor(width()).avatar).toRect());
}

void DebtorHeaderRow::changeEvent(QEvent* event)
{
    // The avatar stands at the start of the line, which a new direction moves.
    if (event->type() == QEvent::LayoutDirectionChange)
        m_avatar->setGeometry(visual(geometryFor(width()).avatar).toRect());
    QWidget::changeEvent(event);
}

// Letting go outside the head cancels the tap. The deleted chip is tried first, as it lies inside
// the head and would otherwise just open or close the card.
void DebtorHeaderRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()))
        return;
    if (m_debtor.deleted && deletedChipRect().contains(event->position())) {
        emit deletedChipTapped();
        return;
    }
    emit toggled();
}

// The key spells out what paintHead() draws from: language, direction, theme, text colours, arrow
// position, name, note, total, severity and chips. Anything new drawn there has to be added here,
// or an outdated picture will be copied. Between closed and open it is empty, which makes the
// callers paint directly or let the matter be.
QString DebtorHeaderRow::restLook() const
{
    if (m_turn != 0 && m_turn != 1)
        return {};
    const AppColors& c = appColors();
    QString key = u"debtHead|"_s + m_language + u'|' + QString::number(int(layoutDirection()))
        + QString::number(int(c.light)) + u'|' + QString::number(c.text.rgba()) + u'|'
        + QString::number(c.secondaryText.rgba()) + u'|' + QString::number(int(m_turn)) + u'|'
        + QString::number(int(m_debtor.deleted)) + u'|' + QString::number(debtSeverityLevel(m_debtor)) + u'|'
        + QString::number(m_debtor.totalDebtFull) + u'|' + debtorName(m_debtor) + u'|' + m_debtor.note;
    for (const DebtChip& chip : std::as_const(m_chips))
        key += u'|' + QString::number(int(chip.kind)) + chip.text;
    return key;
}

void DebtorHeaderRow::paintEvent(QPaintEvent*)
{
    if (takePaintCover(this, redirected(nullptr)))
        return; // its card at rest put it down already
    QPainter p(this);
    // At rest (closed or open) a debtor's look is drawn in place at its first paint (a head met while
    // typing a search is mostly painted once), its picture made when the program is next idle, and
    // copied when painted again (the head coming back after a letter is taken back); the arrow's turn
    // paints it directly.
    if (QString key = restLook(); !key.isEmpty()) {
        paintOneItem(
            p, this, key, [this] { return restLook(); }, [this](QPainter& into) { paintHead(into); });
        return;
    }
    paintHead(p);
}

// A head whose arrow is turning has no key, and then its avatar is not pictured either.
void DebtorHeaderRow::pictureAhead() const
{
    const QString key = restLook();
    if (key.isEmpty())
        return;
    pictureOneItemAhead(key, size(), devicePixelRatioF(), [this](QPainter& into) { paintHead(into); });
    m_avatar->pictureAhead();
}

void DebtorHeaderRow::paintHead(QPainter& p) const
{
    const AppColors& c = appColors();
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometryFor(width());
    const Qt::LayoutDirection dir = layoutDirection();
    const Qt::Alignment start = startAlignment(dir);
    const QColor severity = ds::severityColor(debtSeverityLevel(m_debtor));

    QFont nf = nameFont();
    nf.setStrikeOut(m_debtor.deleted);
    p.setFont(nf);
    p.setPen(m_debtor.deleted ? ds::deletedGrey() : c.text);
    drawOneLine(
        p, visual(g.name), start | Qt::AlignVCenter, isolatedName(debtorName(m_debtor)), shapedNames().book.get());

    // The chips, the total and its currency repeat from debtor to debtor: each is drawn once per
    // look and place within a pixel, and a new debtor's head only puts them down.
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const QRectF r = visual(g.chips.at(i));
        const QColor col = chipColor(m_chips.at(i).kind, debtSeverityLevel(m_debtor));
        const QString& text = m_chips.at(i).text;
        // The colour and the text identify a chip's picture. The drawing uses the rectangle it is
        // handed rather than r, as the picture has its own place for the piece.
        paintCachedPiece(
            p, r, u"debtChip|"_s + QString::number(col.rgba()) + u'|' + text, [&](QPainter& into, QRectF at) {
                into.setRenderHint(QPainter::Antialiasing);
                into.setPen(Qt::NoPen);
                into.setBrush(withAlpha(col, 0.13));
                into.drawRoundedRect(at, 7, 7);
                into.setFont(chipFont());
                into.setPen(col);
                // measure() gives a chip 16 pixels more than its text and 12 are kept free here,
                // so the text is elided only on a chip that was cut to the column's width.
                into.drawText(
                    at, Qt::AlignCenter, QFontMetricsF(chipFont()).elidedText(text, Qt::ElideRight, at.width() - 12));
            });
    }
    if (!g.note.isEmpty()) {
        p.setFont(noteFont());
        p.setPen(c.secondaryText);
        p.drawText(visual(g.note), start | Qt::AlignVCenter,
            QFontMetricsF(noteFont()).elidedText(m_debtor.note.trimmed(), Qt::ElideRight, g.note.width()));
    }
    // The total reads left to right in both languages. The digits are the debtor's own: drawn through
    // a picture that is not kept (one kept per amount pushed the looks every card shares out of the
    // cache), from the glyphs the warm-up rasterised; the currency below them is a shared look.
    const QRectF total = visual(g.total);
    const QRectF currency = visual(g.currency);
    const QString amount = formatThousands(m_debtor.totalDebtFull);
    const QString symbol = appText(m_language, "currency_symbol");
    paintPiece(p, total, [&](QPainter& into, QRectF at) {
        into.setFont(totalFont());
        into.setPen(severity);
        drawNumberText(into, at, Qt::AlignCenter, amount);
    });
    paintCachedPiece(p, currency, u"debtCurrency|"_s + QString::number(c.secondaryText.rgba()) + u'|' + symbol,
        [&](QPainter& into, QRectF at) {
            into.setFont(appFont(11, 600));
            into.setPen(c.secondaryText);
            into.drawText(at, Qt::AlignHCenter | Qt::AlignTop, symbol);
        });

    const QRectF arrow = visual(g.arrow);
    p.save();
    // The origin moves to the arrow's centre so that the icon, drawn from -10 to 10, turns on the
    // spot: half open, a turn of 0.5 is 90 degrees. The restore afterwards gives the caller's
    // painter its old transform back.
    p.translate(arrow.center());
    p.rotate(180.0 * m_turn);
    paintIcon(p, QRectF(-10, -10, 20, 20), Icon::expandMore, c.secondaryText, 20);
    p.restore();
}

// --- DebtItemRow

DebtItemRow::DebtItemRow(const DebtItem& item, QWidget* parent)
    : QWidget(parent), m_item(item), m_pressTimer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(500);
    // The state is tested when the half second is up, as the row may have become busy during the
    // press. m_longFired then tells the release that the press has been used.
    connect(m_pressTimer, &QTimer::timeout, this, [this] {
        if (!m_longPress || m_busy)
            return;
        m_longFired = true;
        emit longPressed();
    });
    startSpin(m_spin, this);
    repaintOnThemeChange(this);
}

void DebtItemRow::setItem(const DebtItem& item, const QString& title, const QString& restoredLine)
{
    m_item = item;
    m_title = title;
    m_restored = restoredLine;
    // A restored line makes the row taller, so the layout has to ask for its height again.
    updateGeometry();
    update();
}

// Locked and busy are separate: a locked row greys its pay mark and takes no payment, while a busy
// one fades and shows the spinner. The animation is touched only when busy changes, because the
// card calls this at each refresh.
void DebtItemRow::setState(bool locked, bool busy)
{
    m_locked = locked;
    if (m_busy != busy) {
        m_busy = busy;
        if (busy)
            m_spin.start();
        else
            m_spin.stop();
    }
    setCursor(m_locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

// The width plays no part. The second line needs 12 pixels more, and paintEvent() places its two
// lines at 8 and 28 to suit the height of 56.
int DebtItemRow::heightForWidth(int) const
{
    return m_restored.isEmpty() ? 44 : 56;
}

QSize DebtItemRow::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

// Painting and hit testing both use this rectangle, so the mark and its target move together when
// the direction changes.
QRectF DebtItemRow::payButtonRect() const
{
    const QRectF logical(width() - ds::kPayButtonSize - 2, (height() - ds::kPayButtonSize) / 2.0, ds::kPayButtonSize,
        ds::kPayButtonSize);
    return visualRect(layoutDirection(), QRectF(rect()), logical);
}

void DebtItemRow::mousePressEvent(QMouseEvent* event)
{
    // Cleared at each new press, or the release after a normal tap would still be ignored because
    // of an earlier long press.
    m_longFired = false;
    if (m_longPress && !m_busy)
        m_pressTimer->start();
    event->accept();
}

void DebtItemRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before anything else, so a short tap cannot turn into a long press after the finger
    // is up.
    m_pressTimer->stop();
    if (m_longFired)
        return;
    // The target reaches 6 pixels beyond the circle on each side, which makes it easier to hit.
    if (payButtonRect().adjusted(-6, -6, 6, 6).contains(event->position()) && !m_locked && !m_busy)
        emit payClicked();
}

void DebtItemRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_busy)
        p.setOpacity(0.55);
    const Qt::LayoutDirection dir = layoutDirection();
    const QRectF frame(rect());
    const auto visual = [&](const QRectF& r) { return visualRect(dir, frame, r); };
    // An item that was restored keeps its amber tint and restart icon even when it is monthly; the
    // type decides only between the other two icons.
    const bool restored = m_item.restoredFrom.has_value();
    const bool monthly = m_item.type == u"monthly";
    const QColor tint = restored ? ds::restoredAmber() : c.accent;

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c.text, c.light ? 0.035 : 0.06));
    p.drawRoundedRect(frame.adjusted(0, 2, 0, -2), 12, 12);

    const QRectF tile = visual(QRectF(8, (height() - ds::kItemIconSize) / 2.0, ds::kItemIconSize, ds::kItemIconSize));
    p.setBrush(withAlpha(tint, 0.15));
    p.drawRoundedRect(tile, 8, 8);
    paintIcon(p, tile, restored ? Icon::restartAlt : monthly ? Icon::calendarToday : Icon::receipt, tint, 16);

    const QFont amountFont = appFont(14, 800);
    const QString amount = formatThousands(m_item.amountFull);
    const qreal amountW = QFontMetricsF(amountFont).horizontalAdvance(amount) + 2;
    // The row is filled from its far end inward: the pay button, then the amount at its natural
    // width, and the title gets what is left, at least 10 pixels, and is elided to that.
    const qreal payLeft = width() - ds::kPayButtonSize - 2;
    const QRectF amountRect(payLeft - 10 - amountW, 0, amountW, height());
    const qreal textLeft = 8 + ds::kItemIconSize + 10;
    const qreal textW = std::max<qreal>(10, amountRect.left() - 8 - textLeft);

    const QFont titleFont = appFont(13, 600);
    p.setFont(titleFont);
    p.setPen(c.text);
    const Qt::Alignment start = startAlignment(dir);
    if (m_restored.isEmpty()) {
        p.drawText(visual(QRectF(textLeft, 0, textW, height())), start | Qt::AlignVCenter,
            QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, textW));
    } else {
        p.drawText(visual(QRectF(textLeft, 8, textW, 20)), start | Qt::AlignVCenter,
            QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, textW));
        p.setFont(appFont(11, 600));
        p.setPen(ds::restoredAmber());
        p.drawText(visual(QRectF(textLeft, 28, textW, 18)), start | Qt::AlignVCenter,
            QFontMetricsF(appFont(11, 600)).elidedText(m_restored, Qt::ElideRight, textW));
    }
    p.setFont(amountFont);
    p.setPen(c.text);
    p.drawText(visual(amountRect), Qt::AlignCenter, amount);

    const QRectF pay = payButtonRect();
    const QColor green = ds::payGreen();
    // The spinner takes the place of the pay mark, so nothing on the row invites a second tap
    // while the payment runs.
    if (m_busy) {
        CircularSpinner::paintSpinner(p, pay.adjusted(8, 8, -8, -8), m_spin.currentValue().toReal(), green, 2.2);
        return;
    }
    const QColor mark = m_locked ? ds::deletedGrey() : green;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(mark, 0.16));
    p.drawEllipse(pay);
    paintIcon(p, pay, Icon::check, mark, 19);
}

// --- TransferQuestionRow

TransferQuestionRow::TransferQuestionRow(const DebtItem& item, const QString& language, QWidget* parent)
    : QWidget(parent)
{
    const QString until = transferUntilPart(item.carriedUntil, language);
    auto* text = new QLabel(
        pickByLanguage(language, u"فُعّل قبل انتهاء شهره المستردّ"_s + until + u": هل كان نقلاً فقط أم تجديداً؟"_s,
            u"Activated before the month carried in ended"_s + until + u": only a move, or a renewal?"_s),
        this);
    // Plain text keeps Qt from guessing that the content is markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(appFont(12, 600));
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, ds::restoredAmber());
    text->setPalette(pal);
    // Both buttons are made without a parent. They get this row as one when their layout is added
    // to the column that is set on it.
    auto* move = new DebtCardActionButton(
        pickByLanguage(language, u"نقل بلا دين"_s, u"A move, no debt"_s), Icon::swapHoriz, ds::restoredAmber(), false);
    auto* renewal = new DebtCardActionButton(
        pickByLanguage(language, u"تجديد يُحسب"_s, u"A renewal, counts"_s), Icon::refresh, ds::restoredAmber(), true);
    move->setObjectName(u"transferMove"_s);
    renewal->setObjectName(u"transferRenewal"_s);
    // The answer is a bool: true stands for a mere move and false for a renewal that counts.
    connect(move, &QAbstractButton::clicked, this, [this] { emit answered(true); });
    connect(renewal, &QAbstractButton::clicked, this, [this] { emit answered(false); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(move, 1);
    buttons->addWidget(renewal, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(8);
    column->addWidget(text);
    column->addLayout(buttons);
}

void TransferQuestionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(ds::restoredAmber(), 0.35), 1));
    p.setBrush(withAlpha(ds::restoredAmber(), 0.10));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// --- DeletedDebtorOverlay

DeletedDebtorOverlay::DeletedDebtorOverlay(const Debtor& debtor, const QString& language, QWidget* parent)
    : QWidget(parent), m_language(language), m_line(new QLabel(this))
{
    m_line->setTextFormat(Qt::PlainText);
    m_line->setFont(appFont(13, 800));
    QPalette pal = m_line->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_line->setPalette(pal);
    auto* keep = new DebtCardActionButton(
        pickByLanguage(language, u"إبقاء الديون"_s, u"Keep the debt"_s), Icon::check, QColor(0x22, 0xC5, 0x5E), true);
    auto* drop = new DebtCardActionButton(
        pickByLanguage(language, u"حذف"_s, u"Drop"_s), Icon::trash, QColor(0x99, 0x1B, 0x1B), true);
    m_keep = keep;
    m_drop = drop;
    connect(keep, &QAbstractButton::clicked, this, &DeletedDebtorOverlay::keepRequested);
    connect(drop, &QAbstractButton::clicked, this, &DeletedDebtorOverlay::dropRequested);
    auto* top = new QHBoxLayout;
    auto* icon = new IconLabel(Icon::warning, 20);
    icon->setColor(Qt::white);
    top->addWidget(icon);
    top->addWidget(m_line, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(keep, 1);
    buttons->addWidget(drop, 1);
    // The line and its buttons stay together in the middle, however tall the card under the cover.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    column->addStretch(1);
    column->addLayout(top);
    column->addLayout(buttons);
    column->addStretch(1);
    // Called last because it writes into m_line. The cover has no final width yet; placeOverlay()
    // sets its geometry and then calls setDebtor() again, which cuts the line to fit.
    setDebtor(debtor);
}

// A QLabel does not elide by itself, so the line is cut here to the present width, less 60 pixels
// for margins, icon and spacing, and this must run again after each resize. The tooltip keeps the
// whole line.
void DeletedDebtorOverlay::setDebtor(const Debtor& debtor)
{
    m_debtor = debtor;
    const QString line = pickByLanguage(m_language, u"المشترك محذوف من الساس · "_s, u"Deleted at the panel · "_s)
        + isolatedName(debtorName(debtor)) + u" · "_s + formatThousands(debtor.totalDebtFull);
    m_line->setText(QFontMetricsF(m_line->font()).elidedText(line, Qt::ElideRight, std::max(40, width() - 60)));
    m_line->setToolTip(line);
}

void DeletedDebtorOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xDC, 0x26, 0x26));
    g.setColorAt(1, QColor(0xB9, 0x1C, 0x1C));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()), ds::kCardRadius, ds::kCardRadius);
}

// --- DebtListEntry

void shapeDebtorNamesAhead(const QList<Debtor>& debts)
{
    ShapedNames& names = shapedNames();
    // Compares the address of the list's shared data, not its contents, so handing in the same
    // list again costs nothing. The kept pointer is only compared and not read through.
    if (names.shapedFrom == debts.constData() || debts.isEmpty())
        return;
    names.shapedFrom = debts.constData();
    // Raised before the fonts are checked, so an answer still on its way for an older list is
    // dropped even if this list ends up not being shaped.
    const quint64 asked = ++names.asked;
    const std::optional<ShapingFont> nameShaping = ShapingFont::of(nameFont());
    const std::optional<ShapingFont> initialsShaping = ShapingFont::of(initialsFont());
    if (!nameShaping || !initialsShaping)
        return;
    using Lines = std::shared_ptr<const ShapedLines>;
    // There is no book before the first answer, and the worker then gets null instead of previous
    // lines.
    const auto linesOf = [](const std::unique_ptr<ShapedLineBook>& book) { return book ? book->lines() : nullptr; };
    // A deleted debtor's name is struck through, in a font of its own: drawn as it comes.
    QFuture<std::pair<Lines, Lines>> shaped = QtConcurrent::run(&shapingWorker(),
        [debts = QList<Debtor>(debts), nameShaping = *nameShaping, initialsShaping = *initialsShaping,
            direction = pictureTextDirection(), previousNames = linesOf(names.book),
            previousInitials = linesOf(names.initials)]() mutable {
            lowerThisThreadForBackgroundWork();
            QStringList texts;
            QStringList initials;
            texts.reserve(debts.size());
            initials.reserve(debts.size());
            for (const Debtor& d : std::as_const(debts)) {
                if (!d.deleted)
                    texts.append(isolatedName(debtorName(d)));
                // A deleted debtor's initials are drawn in the ordinary font, so they are shaped
                // too, unlike his name.
                initials.append(DebtAvatar::initialsOf(debtorAvatarName(d)));
            }
            // Releases this copy of the list once its texts are taken, so it is not held through
            // the shaping that follows. Clearing a capture needs the lambda to be mutable.
            debts = {};
            // The previous lines are moved into the calls, leaving the captures null, so the task
            // does not hold them longer than the shaping does.
            return std::pair{ShapedLines::shape(nameShaping, direction, texts, std::exchange(previousNames, nullptr)),
                ShapedLines::shape(initialsShaping, direction, initials, std::exchange(previousInitials, nullptr))};
        });
    // Giving qApp as context runs the continuation on the UI thread, the one that may touch the
    // shared names.
    shaped.then(qApp, [asked](std::pair<Lines, Lines> lines) {
        ShapedNames& names = shapedNames();
        if (asked != names.asked)
            return;
        // A second hold on the old lines keeps them alive when the books are replaced just below;
        // the worker then drops the last reference instead of this thread.
        std::pair<Lines, Lines> old{
            names.book ? names.book->lines() : nullptr, names.initials ? names.initials->lines() : nullptr};
        names.book = std::make_unique<ShapedLineBook>(std::move(lines.first));
        names.initials = std::make_unique<ShapedLineBook>(std::move(lines.second));
        // Thousands of lines freed here held the screen.
        shapingWorker().start([doomed = std::move(old)]() mutable { doomed = {}; });
    });
}

QList<QFont> debtCardFonts()
{
    // Name, chips, note, total, currency, action buttons, avatar initials.
    return {nameFont(), chipFont(), noteFont(), totalFont(), appFont(11, 600), appFont(13, 700), initialsFont()};
}

DebtListEntry::DebtListEntry(AppController* controller, const Debtor& debtor, bool firstRow,
    std::shared_ptr<DebtCardKeys> cardKeys, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_debtor(debtor),
      m_firstRow(firstRow),
      m_cardKeys(std::move(cardKeys)),
      m_layout(new QVBoxLayout(this)),
      m_header(new DebtorHeaderRow(this)),
      m_actions(new QWidget(this)),
      m_actionsLayout(new QHBoxLayout(m_actions)),
      m_body(new QWidget(this)),
      m_bodyLayout(new QVBoxLayout(m_body))
{
    setObjectName(u"debt:"_s + debtor.username);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A username in the map means that this debtor's card is open. A card made for him starts open
    // and puts itself in the entry, so the open state outlives the widget that had it.
    if (m_cardKeys && m_cardKeys->contains(debtor.username)) {
        m_expanded = true;
        m_cardKeys->insert(debtor.username, this);
    }
    m_layout->setContentsMargins(ds::kCardPadding + 8, ds::kCardPadding, ds::kCardPadding, ds::kCardPadding);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
    // The gap is added together with the chip, so a card without one has no empty band under its
    // head.
    if ((m_pendingChip = createDebtorPendingChip(debtor.username, this))) {
        m_layout->addSpacing(8);
        m_layout->addWidget(m_pendingChip);
    }
    m_layout->addSpacing(12);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(6);
    m_layout->addWidget(m_actions);
    // The initialiser has stored the real value already, and setFirstRow() returns early on an
    // equal one. Resetting it to false lets the call below make the first card's guide anchors,
    // which need the head and the actions row to exist.
    m_firstRow = false;
    setFirstRow(firstRow);
    m_bodyLayout->setContentsMargins(0, 12, 0, 0);
    m_bodyLayout->setSpacing(6);
    m_layout->addWidget(m_body);
    if ((m_locatedBadge = createLocatedBadge(debtor.username, m_header->avatar())))
        m_locatedBadge->show();

    m_header->setObjectName(u"debtHeader:"_s + debtor.username);
    connect(m_header, &DebtorHeaderRow::toggled, this, &DebtListEntry::toggleExpanded);
    connect(m_header->avatar(), &DebtAvatar::tapped, this, [this] {
        if (!m_busy.toggle)
            detach(openOptions());
    });
    connect(m_header, &DebtorHeaderRow::deletedChipTapped, this, [this] { detach(dropDeletedDebt()); });

    m_open.setDuration(ds::kOpenMs);
    m_open.setEasingCurve(QEasingCurve(QEasingCurve::OutQuad));
    m_open.setStartValue(0.0);
    m_open.setEndValue(1.0);
    connect(&m_open, &QVariantAnimation::valueChanged, this, [this] { applyBodyHeight(); });
    // Moves the animation straight to its end or start without running it, so a card created open
    // appears open at once.
    m_open.setCurrentTime(m_expanded ? ds::kOpenMs : 0);

    if (m_controller) {
        connect(m_controller, &AppController::changed, this, &DebtListEntry::onStateChanged);
        // Only the busy marks of the debts' state reach a card: a search's keystroke, which changes
        // the state a few dozen cards listen to, is not read again by each of them.
        connect(&debtsOf(m_controller->registry()), &DebtsNotifier::changed, this,
            [this](const DebtsState& before, const DebtsState& now) {
                if (before.busyKeys != now.busyKeys)
                    onStateChanged();
            });
    }
    repaintOnThemeChange(this);
    m_header->setDebtor(m_debtor, language());
    // Records the busy flags and rights that the two calls after it use. Without a controller it
    // returns at once, which is why the buttons are built by a call of their own.
    onStateChanged();
    rebuildActions();
    rebuildBody();
    applyBodyHeight();
}

DebtListEntry::~DebtListEntry()
{
    // Only when the map still points here: a newer card of the same debtor keeps its entry.
    if (m_cardKeys) {
        const auto it = m_cardKeys->constFind(m_debtor.username);
        // An entry whose card is already gone reads as null and is removed as well.
        if (it != m_cardKeys->cend() && (it->isNull() || it->data() == this))
            m_cardKeys->remove(m_debtor.username);
    }
}

QString DebtListEntry::language() const
{
    return m_controller ? m_controller->state().language : languageCodeOf();
}

bool DebtListEntry::isCollector() const
{
    return m_controller && m_controller->isCollector();
}

bool DebtListEntry::permitted(const QString& key) const
{
    return isActionPermitted(m_controller, key);
}

// Equal data returns at once, so binding a card again to an unchanged debtor costs neither layout
// nor painting.
void DebtListEntry::setDebtor(const Debtor& debtor)
{
    if (debtor == m_debtor)
        return;
    // Taken before the new debtor is stored: when the old one was deleted or under a cover, the
    // whole card has to be painted again.
    const bool wasPlain = !m_debtor.deleted && !m_overlay;
    m_debtor = debtor;
    m_header->setDebtor(m_debtor, language());
    rebuildBody(); // places the cover too
    applyBodyHeight();
    // Closed and at rest, of the same size, with a head of the same height, the card shows another
    // debtor in its head and its stripe only: the box, the buttons and where they stand stay (a search's
    // keystroke binds the cards in view anew where they stand).
    const bool inPlace = wasPlain && !m_debtor.deleted && !m_overlay && isSettledClosed()
        && m_open.currentValue().toReal() == 0 && heightForWidth(width()) == height()
        && m_header->heightForWidth(m_header->width()) == m_header->height();
    if (!inPlace) {
        update();
        return;
    }
    // The stripe with its smoothed edge.
    update(QRegion(m_header->geometry()) + QRegion(stripeRect().adjusted(-2, -2, 2, 2).toAlignedRect()));
}

void DebtListEntry::setFirstRow(bool firstRow)
{
    if (firstRow == m_firstRow)
        return;
    m_firstRow = firstRow;
    // The anchors are held as QPointers, so one already destroyed reads as null, and deleting null
    // does nothing.
    for (const QPointer<QObject>& anchor : std::as_const(m_firstRowAnchors))
        delete anchor.data();
    m_firstRowAnchors.clear();
    if (firstRow) {
        // The card tour explains the first card only.
        m_firstRowAnchors = {new GuideAnchor(u"debts.avatar"_s, m_header->avatar()),
            new GuideAnchor(u"debts.card"_s, this), new GuideAnchor(u"debts.actions"_s, m_actions)};
    }
}

// True when nothing under way is tied to the present debtor, so the card may be handed to another.
// A card still closing does not count as settled yet.
bool DebtListEntry::isSettledClosed() const
{
    return !m_expanded && m_open.state() != QAbstractAnimation::Running && m_busy == DebtCardBusyFlags{}
    && m_itemBusyKeys.isEmpty();
}

// Readies a card to be set aside. It gives up the guide's anchors, which belong to the first card
// in the list; false tells the caller that the card is in use and was left as it is.
bool DebtListEntry::park()
{
    if (!isSettledClosed())
        return false;
    setFirstRow(false);
    return true;
}

// Binds a settled closed card to another debtor in place of building a new one. Both refusals come
// before the first change, so after false the card is untouched. The second refuses a debtor whose
// card is recorded as open, since this one is closed.
bool DebtListEntry::rebind(const Debtor& debtor, bool firstRow)
{
    if (!isSettledClosed())
        return false;
    if (debtor.username != m_debtor.username) {
        if (m_cardKeys && m_cardKeys->contains(debtor.username))
            return false;
        setObjectName(u"debt:"_s + debtor.username);
        m_header->setObjectName(u"debtHeader:"_s + debtor.username);
        setDebtorOfPiece(m_pendingChip, debtor.username);
        setDebtorOfPiece(m_locatedBadge, debtor.username);
    }
    // Worked out before setDebtor() replaces m_debtor, after which the two names would be equal in
    // any case.
    const bool sameDebtor = debtor.username == m_debtor.username;
    setFirstRow(firstRow);
    setDebtor(debtor);
    // The busy flags and locks are the new debtor's (a closed card's item rows are made anew when it
    // opens); the same debtor's follow the state already, and his card is not painted again for a
    // row that only moved. A settled card has none, and while nothing runs the new debtor has none
    // either (the look and rights follow the state whoever the debtor is).
    if (!sameDebtor && m_controller && !debtsOf(m_controller->registry()).state().busyKeys.isEmpty())
        onStateChanged();
    return true;
}

// m_expanded is turned first because rebuildBody() puts the work off while the card counts as
// closed. Rows that are out of date are made before the animation starts, since each step takes
// its height from them. The map then records or forgets the card as open.
void DebtListEntry::toggleExpanded()
{
    m_expanded = !m_expanded;
    if (m_expanded && m_bodyStale)
        rebuildBody();
    if (m_cardKeys) {
        if (m_expanded)
            m_cardKeys->insert(m_debtor.username, this);
        else
            m_cardKeys->remove(m_debtor.username);
    }
    m_open.stop();
    m_open.setDirection(m_expanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    // A card out of sight jumps to the end instead of animating unseen.
    if (isVisible())
        m_open.start();
    else
        m_open.setCurrentTime(m_expanded ? ds::kOpenMs : 0);
    applyBodyHeight();
    update();
}

// Gives the body's full height times the opening progress: 200 pixels at a quarter open make 50.
// The width measured for is the card's less the layout margins set in the constructor, so changing
// those margins means changing this sum.
int DebtListEntry::bodyHeightNow() const
{
    const qreal t = m_open.currentValue().toReal();
    if (t <= 0)
        return 0; // closed: its rows are not measured
    QLayout* layout = m_body->layout();
    // A body of rows without height-for-width (a part payments section still loading) has its hint.
    const int full = layout->hasHeightForWidth()
        ? layout->totalHeightForWidth(std::max(1, width() - ds::kCardPadding * 2 - 8))
        : layout->totalSizeHint().height();
    return std::max(0, int(std::round(full * t)));
}

// The maximum height cuts the body to the part that is open, and at 0 the body is hidden so that
// it takes no room at all. The arrow turns by the same progress. The layout's kept sizes are
// dropped before heightChanged(), so a listener that asks for the height at that signal gets the
// new one.
void DebtListEntry::applyBodyHeight()
{
    const qreal t = m_open.currentValue().toReal();
    m_body->setMaximumHeight(bodyHeightNow());
    m_body->setVisible(t > 0);
    m_header->setArrowTurn(t);
    m_layout->invalidate();
    updateGeometry();
    emit heightChanged();
}

// Gathers what the card takes from outside and returns if nothing differs from last time, which is
// what keeps the frequent calls cheap. Any new state the card shows has to join that comparison,
// or its changes will go unnoticed.
void DebtListEntry::onStateChanged()
{
    if (!m_controller)
        return;
    const QSet<QString>& busyKeys = debtsOf(m_controller->registry()).state().busyKeys;
    // Mostly nothing runs: no key is made for the debtor or each of his items.
    const DebtCardBusyFlags flags
        = busyKeys.isEmpty() ? DebtCardBusyFlags{} : debtCardBusyFlags(busyKeys, m_debtor.username);
    QSet<QString> itemKeys;
    for (const DebtItem& item : busyKeys.isEmpty() ? QList<DebtItem>() : m_debtor.unpaidItems)
        if (const QString key = debtItemPayKey(m_debtor.username, item); busyKeys.contains(key))
            itemKeys.insert(key);
    // The theme and the connectivity colour the card.
    const AppState& now = m_controller->state();
    const QString palette = now.themeMode + QLatin1Char('|') + (now.online ? u"on" : u"off");
    // One digit for each right, in the order of the loop: “101” means that debts may be managed
    // and paid in full, but not in part.
    QString permissions;
    for (const char* key : {"manage_debts", "pay_partial", "pay_full"})
        permissions += permitted(QString::fromLatin1(key)) ? u'1' : u'0';
    const bool permissionsChanged = permissions != m_permissionsKey;
    if (flags == m_busy && itemKeys == m_itemBusyKeys && palette == m_paletteKey && !permissionsChanged)
        return;
    m_busy = flags;
    m_itemBusyKeys = itemKeys;
    m_paletteKey = palette;
    m_permissionsKey = permissions;
    m_header->setToggleBusy(flags.toggle);
    // Comes before the setBusy() calls because it deletes the buttons and makes new ones.
    if (permissionsChanged)
        rebuildActions();
    if (m_addButton)
        m_addButton->setBusy(flags.add);
    if (m_partialButton)
        m_partialButton->setBusy(flags.partial);
    if (m_payAllButton) {
        m_payAllButton->setBusy(flags.payAll);
        m_payAllButton->setColor(ds::payGreen());
    }
    refreshItemStates();
    update();
}

void DebtListEntry::rebuildActions()
{
    // Deleting a layout item leaves its widget alive, so the button is deleted first and then the
    // item.
    while (QLayoutItem* item = m_actionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old buttons are gone, and a right that is missing leaves its pointer null; the code that
    // uses them tests for that.
    m_addButton = m_partialButton = m_payAllButton = nullptr;
    const QString lang = language();
    const QColor accent = appColors().accent;
    if (permitted(u"manage_debts"_s)) {
        m_addButton = new DebtCardActionButton(appText(lang, "add_debt"), Icon::add, accent, false);
        m_addButton->setObjectName(u"addDebt"_s);
        connect(m_addButton, &QAbstractButton::clicked, this, [this] { detach(addSpecialDebt()); });
        m_actionsLayout->addWidget(m_addButton, 1);
    }
    if (permitted(u"pay_partial"_s)) {
        m_partialButton = new DebtCardActionButton(appText(lang, "partial_payment"), Icon::savings, accent, false);
        m_partialButton->setObjectName(u"payPartial"_s);
        connect(m_partialButton, &QAbstractButton::clicked, this, [this] { detach(payPartial()); });
        m_actionsLayout->addWidget(m_partialButton, 1);
    }
    if (permitted(u"pay_full"_s)) {
        m_payAllButton = new DebtCardActionButton(appText(lang, "full_payment"), Icon::payments, ds::payGreen(), true);
        m_payAllButton->setObjectName(u"payAll"_s);
        connect(m_payAllButton, &QAbstractButton::clicked, this, [this] { detach(payAll()); });
        m_actionsLayout->addWidget(m_payAllButton, 1);
    }
    // With no button the row takes no space; the gap above it stays.
    m_actions->setVisible(m_actionsLayout->count() > 0);
    // New buttons start idle, so they take over the flags stored by onStateChanged().
    if (m_addButton)
        m_addButton->setBusy(m_busy.add);
    if (m_partialButton)
        m_partialButton->setBusy(m_busy.partial);
    if (m_payAllButton)
        m_payAllButton->setBusy(m_busy.payAll);
}

void DebtListEntry::rebuildBody()
{
    // A closed card shows no body: its rows are made when it opens.
    if (!m_expanded && m_open.state() != QAbstractAnimation::Running) {
        // toggleExpanded() reads this mark and makes the rows then. The cover is still placed, as
        // it lies over closed cards too.
        m_bodyStale = true;
        placeOverlay();
        return;
    }
    m_bodyStale = false;
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        // The part payments section survives a rebuild: it is only taken out of the layout here,
        // then updated and added back below while the debtor is still locked to part payments.
        if (item->widget() && item->widget() != m_partialSection)
            delete item->widget();
        delete item;
    }
    // These lists point at rows deleted just above, so they are emptied before anything can walk
    // them.
    m_itemRows.clear();
    m_transferRows.clear();
    m_hint = nullptr;
    const QString lang = language();
    const bool panel = m_controller && m_controller->state().isPanelDebts();

    if (m_debtor.partialLocked) {
        if (!m_partialSection)
            m_partialSection = createPartialPaymentsSection(m_debtor, m_body);
        else
            updatePartialPaymentsSection(m_partialSection, m_debtor);
        if (m_partialSection) {
            m_bodyLayout->addWidget(m_partialSection);
            m_bodyLayout->addSpacing(2);
        }
    } else {
        // The pointer is cleared in the same step as the section is deleted; with no section this
        // deletes null, which does nothing.
        delete std::exchange(m_partialSection, nullptr);
        // The namespace is needed because the member function of the same name hides the free one
        // inside this class.
        if (orvex::showsActivationHint(m_debtor)) {
            auto* hint = new QWidget(m_body);
            auto* row = new QHBoxLayout(hint);
            row->setContentsMargins(4, 0, 4, 4);
            auto* icon = new IconLabel(Icon::info, 16);
            icon->setColor(appColors().secondaryText);
            // Who has no full payment button is not told of it.
            auto* text = new QLabel(permitted(u"pay_full"_s)
                    ? pickByLanguage(lang, u"كل تفعيل دين مستقل: اضغط على أي دين لتسديده وحده، أو «تسديد كامل» للكل."_s,
                        u"Each activation is its own debt: tap one to settle it alone, or “pay all” for every one."_s)
                    : pickByLanguage(lang, u"كل تفعيل دين مستقل: اضغط على أي دين لتسديده وحده."_s,
                        u"Each activation is its own debt: tap one to settle it alone."_s));
            text->setObjectName(u"activationHint"_s);
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            text->setFont(appFont(11, 500));
            row->addWidget(icon, 0, Qt::AlignTop);
            row->addWidget(text, 1);
            m_hint = hint;
            m_bodyLayout->addWidget(hint);
        }
    }
    const bool manage = permitted(u"manage_debts"_s);
    for (const DebtItem& item : std::as_const(m_debtor.unpaidItems)) {
        auto* row = new DebtItemRow(item, m_body);
        QString title = debtItemTitle(lang, item, panel);
        QString restored;
        if (item.restoredFrom) {
            // Looks for the end of an isolated part followed by a dot. Skipping its four
            // characters, the closing mark, space, dot and space, leaves what stands after it; a
            // title without that mark stays whole, since the source gets a line of its own.
            const qsizetype cut = title.indexOf(u"\u2069 · "_s);
            if (cut >= 0)
                title = title.mid(cut + 4);
            // The two marks isolate the source's name as left-to-right text, so it does not
            // reorder the Arabic around it.
            restored = pickByLanguage(lang, u"مستردّ من "_s, u"Restored from "_s) + u"\u2066"_s + *item.restoredFrom
                + u"\u2069"_s;
        }
        row->setItem(item, title, restored);
        // The menu behind a long press is for special debts: not monthly, with an id, and only for
        // a user who may manage debts.
        row->setLongPressEnabled(item.type != u"monthly" && item.id.has_value() && manage);
        // Each row's lambdas keep their own copy of the item, since m_debtor can be replaced while
        // the row is on show.
        connect(row, &DebtItemRow::payClicked, this, [this, item] { detach(payItem(item)); });
        connect(row, &DebtItemRow::longPressed, this, [this, item] { detach(openSpecialDebtMenu(item)); });
        m_bodyLayout->addWidget(row);
        m_itemRows.append(row);
        if (item.transferSerial && manage) {
            auto* question = new TransferQuestionRow(item, lang, m_body);
            connect(question, &TransferQuestionRow::answered, this,
                [this, item](bool move) { detach(answerTransfer(item, move)); });
            m_bodyLayout->addWidget(question);
            m_transferRows.append(question);
        }
    }
    // Rows added to a body on show would wait for a later round to show, and until then count as
    // empty when the body is sized: the card would open on nothing.
    for (int i = 0; i < m_bodyLayout->count(); ++i)
        if (QWidget* w = m_bodyLayout->itemAt(i)->widget())
            w->setVisible(true);
    // New rows start unlocked and idle, so they need the present busy marks before they are seen.
    refreshItemStates();
    placeOverlay();
}

// Works out each row's state from the shared busy keys. Paying everything at once goes into the
// lock too, so a row can be locked without being busy itself.
void DebtListEntry::refreshItemStates()
{
    const QSet<QString>* busyKeys = m_controller ? &debtsOf(m_controller->registry()).state().busyKeys : nullptr;
    for (DebtItemRow* row : std::as_const(m_itemRows)) {
        const bool busy = busyKeys && busyKeys->contains(debtItemPayKey(m_debtor.username, row->item()));
        row->setState(debtItemLocked(m_debtor, busy, m_busy.payAll), busy);
    }
}

// The cover is there while a deletion has not been acknowledged and is removed once it has. It
// stands outside the layout, so it is sized by hand here and in resizeEvent(), with its geometry
// set before setDebtor(), which elides to the width. raise() keeps it above children made after
// it.
void DebtListEntry::placeOverlay()
{
    const bool cover = m_debtor.deleted && !m_debtor.deletedAck;
    if (!cover) {
        delete std::exchange(m_overlay, nullptr);
        return;
    }
    if (!m_overlay) {
        m_overlay = new DeletedDebtorOverlay(m_debtor, language(), this);
        connect(m_overlay, &DeletedDebtorOverlay::keepRequested, this, [this] { detach(keepDeletedDebt()); });
        connect(m_overlay, &DeletedDebtorOverlay::dropRequested, this, [this] { detach(dropDeletedDebt()); });
    }
    m_overlay->setGeometry(rect());
    m_overlay->setDebtor(m_debtor);
    m_overlay->raise();
    m_overlay->show();
}

QList<DebtCardActionButton*> DebtListEntry::actionButtons() const
{
    QList<DebtCardActionButton*> out;
    for (DebtCardActionButton* b : {m_addButton, m_partialButton, m_payAllButton})
        if (b)
            out.append(b);
    return out;
}

QList<DebtItemRow*> DebtListEntry::itemRows() const
{
    return m_itemRows;
}

QList<TransferQuestionRow*> DebtListEntry::transferRows() const
{
    return m_transferRows;
}

bool DebtListEntry::showsActivationHint() const
{
    return m_hint != nullptr;
}

int DebtListEntry::heightForWidth(int width) const
{
    // The body counts with no more than the maximum height that applyBodyHeight() set, and not at
    // all while hidden, so the result follows the opening step by step.
    return m_layout->totalHeightForWidth(width);
}

QSize DebtListEntry::sizeHint() const
{
    return QSize(380, heightForWidth(380));
}

// applyBodyHeight() asks for another layout round itself. Comparing the heights first ends that
// exchange as soon as they agree.
bool DebtListEntry::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // The body's rows grew or shrank after it was sized (the part payments' log arrived).
        if (m_body->isVisible() && bodyHeightNow() != m_body->maximumHeight())
            applyBodyHeight();
        else if (heightForWidth(width()) != height()) // else the list has it at its height already
            emit heightChanged();
    }
    return QWidget::event(event);
}

void DebtListEntry::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_overlay) {
        m_overlay->setGeometry(rect());
        m_overlay->setDebtor(m_debtor);
    }
}

// Opening mixes in up to 6 percent of the accent. A deleted debtor's fill is translucent, so
// opaqueArea() is empty for him and paintBox() fills no corners.
QColor DebtListEntry::boxFill() const
{
    const AppColors& c = appColors();
    const QColor fill = style::mixColors(c.card, c.accent, 0.06 * m_open.currentValue().toReal());
    return m_debtor.deleted ? withAlpha(fill, 0.35) : fill;
}

// Four pixels wide, 5 from the start edge and 16 short of the top and bottom: 68 tall on a card of
// 100. The height is held at 0 on a card lower than 32.
QRectF DebtListEntry::stripeRect() const
{
    return visualRect(layoutDirection(), QRectF(rect()), QRectF(5, 16, 4, std::max(0, height() - 32)));
}

// An invalid colour means that there is no plain ground: the widget does not fill itself, or it
// does so with a pattern, a gradient or something translucent.
QColor DebtListEntry::plainGroundOf(const QWidget* ground)
{
    if (!ground || !ground->autoFillBackground())
        return {};
    const QBrush brush = ground->palette().brush(ground->backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 ? brush.color() : QColor();
}

QColor DebtListEntry::groundColour() const
{
    // A card without a parent has no ground to look at and takes the colour set for it instead.
    return parentWidget() ? plainGroundOf(parentWidget()) : m_standInGround;
}

// Tells which pixels the card surely covers, so it must not claim more than paintBox() fills. On a
// plain ground that is the whole rectangle, because the corners are then filled too.
QRegion DebtListEntry::opaqueArea() const
{
    if (boxFill().alpha() != 255)
        return {};
    if (groundColour().isValid())
        return QRegion(rect());
    // The border's pixel all round, and the square of each corner.
    const int corner = int(std::ceil(ds::kCardRadius)) + 1;
    // The two rectangles overlap in a cross. With a corner of 17 they leave out a 17-pixel square
    // at each corner and the one-pixel edge between them, where the card's rounding and smoothed
    // border let the ground through.
    return QRegion(rect().adjusted(corner, 1, -corner, -1)) + QRegion(rect().adjusted(1, corner, -1, -corner));
}

void DebtListEntry::paintBox(QPainter& p) const
{
    const AppColors& c = appColors();
    const qreal open = m_open.currentValue().toReal();
    const QColor fill = boxFill();
    const QColor border = style::mixColors(c.border, withAlpha(c.accent, 0.45), open);
    const QColor severity = ds::severityColor(debtSeverityLevel(m_debtor));
    // An opaque card on a plain ground puts that ground in its corners itself: the list then leaves
    // out its whole rectangle, not a frame of slivers a pixel wide, each filled line by line.
    const QColor ground = fill.alpha() == 255 ? groundColour() : QColor();
    const auto draw = [&](QPainter& p) {
        if (ground.isValid())
            p.fillRect(rect(), ground);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, ds::kCardRadius, ds::kCardRadius);

        // The severity stripe down the start edge.
        const QRectF stripe = stripeRect();
        QLinearGradient g(stripe.topLeft(), stripe.bottomLeft());
        g.setColorAt(0, severity);
        g.setColorAt(1, withAlpha(severity, 0.35));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(stripe, 2, 2);
    };
    // Closed or open, the card's box is the same for every card of its size and colours; while it
    // opens or closes it is painted directly.
    if (open != 0 && open != 1) {
        draw(p);
        return;
    }
    // The key names each colour that draw() uses, and the direction that decides the stripe's
    // side; the size is passed beside it. A further colour in draw() has to go into the key as
    // well, or cards of different looks would share a picture.
    paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(),
        u"debtCard|"_s + QString::number(fill.rgba()) + u'|' + QString::number(border.rgba()) + u'|'
            + QString::number(severity.rgba()) + u'|' + QString::number(int(layoutDirection())) + u'|'
            + (ground.isValid() ? QString::number(ground.rgba()) : u"-"_s),
        draw);
}

// Walks the children in their stacking order and notes a picture key and place for each. looks and
// covered grow together, so one index serves both. False means that some child cannot be shown by
// a picture, and the caller then drops the whole collection.
bool DebtListEntry::addRestLooks(const QWidget* parent, QPoint offset, const QRect& clip, int group,
    QList<PlacedLook>& looks, QList<Piece>& covered) const
{
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        // Hovered, pressed or focused, a child may show it: it paints itself.
        if (!w->updatesEnabled() || w->graphicsEffect() || !w->mask().isEmpty() || w->autoFillBackground()
            || w->underMouse() || w->hasFocus() || w->size().isEmpty())
            return false;
        const QRect r = w->geometry().translated(offset);
        // Qt would clip a child that sticks out of its parent, but a picture put down by the card
        // is not clipped that way.
        if (!clip.contains(r))
            return false;
        // A widget's look and those inside it stand or fall together: one of them not pictured yet
        // paints itself, and so must what stands over it.
        int inner = group;
        const auto place = [&](QString key, PictureKeep keep) {
            // Outside a group, a look opens one under its own index. The head at 0 starts group 0,
            // and the avatar inside it at 1 joins that group. The actions row adds no look, so
            // each of its buttons starts a group of its own.
            if (inner < 0)
                inner = int(looks.size());
            looks.append(PlacedLook{QPointF(r.topLeft()), w->size(), std::move(key), keep, inner});
            covered.append(Piece{w, r});
        };
        if (w == m_header) {
            QString key = m_header->restLook();
            if (key.isEmpty())
                return false;
            place(std::move(key), PictureKeep::oneItemWhenRepainted);
        } else if (w == m_header->avatar()) {
            place(m_header->avatar()->look(), PictureKeep::oneItemWhenRepainted);
        } else if (w == m_locatedBadge) {
            // Without a status it paints nothing.
            if (QString key = static_cast<const LocatedBadge*>(w)->look(); !key.isEmpty())
                place(std::move(key), PictureKeep::shared);
        } else if (auto* button = qobject_cast<const DebtCardActionButton*>(w);
                   button && button->parentWidget() == m_actions) {
            QString key = button->faceKey();
            // A pressed button looks different from its resting picture, and a busy one has no
            // key.
            if (button->isDown() || key.isEmpty())
                return false;
            place(std::move(key), PictureKeep::shared);
        } else if (w != m_actions) { // the buttons' row paints nothing of its own
            // A child not handled above, such as a pending chip on show, sends the card back to
            // letting its children paint themselves.
            return false;
        }
        // Goes on inside the child, whose rectangle becomes both the new origin and the new clip.
        if (!addRestLooks(w, r.topLeft(), r, inner, looks, covered))
            return false;
    }
    return true;
}

// Puts down the pictures that already exist and hands back the children they stand for in covered.
// The result is true only if none was left over; after an early false, covered is still empty, as
// the pieces are gathered in a list apart.
bool DebtListEntry::paintRestLooks(QPainter& p, QList<Piece>& covered) const
{
    // Closed and settled, opaque, at whole device pixels (a child at a fractional place is put down
    // where Qt rounds it).
    const qreal dpr = devicePixelRatioF();
    if (m_expanded || m_open.state() == QAbstractAnimation::Running || m_open.currentValue().toReal() != 0
        || m_busy != DebtCardBusyFlags{} || !m_itemBusyKeys.isEmpty() || m_overlay || dpr != std::round(dpr))
        return false;
    QList<PlacedLook> looks;
    QList<Piece> pieces;
    if (!addRestLooks(this, QPoint(), rect(), -1, looks, pieces))
        return false;
    // What has its picture goes down now (a new debtor's head is drawn by itself at its first paint,
    // the buttons beside it are the same on every card).
    const QList<bool> put = paintKeptPictures(p, dpr, looks);
    // The answers come in the order of looks, which is also the order of pieces.
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (put.at(i))
            covered.append(pieces.at(i));
    return covered.size() == pieces.size();
}

void DebtListEntry::paintEvent(QPaintEvent* event)
{
    // Marks left from an earlier pass go first, so that they cannot silence a child that has to
    // paint itself now.
    dropPaintCovers(this);
    QPainter p(this);
    paintBox(p);
    // At rest the card puts its children's pictures down itself, in the order Qt paints them: the
    // same copies without a paint of each child (Qt's walk over them, a painter each). The children,
    // covered, draw nothing in this pass. Anything the pictures do not show (opening, busy, a child
    // hovered or pressed) they paint themselves, and so does a head not pictured yet, with what is
    // inside it, while the buttons beside it are put down.
    QList<Piece> covered;
    m_drewChildren = paintRestLooks(p, covered);
    m_drewPieces.clear();
    // The children ask for their cover with the device they are being drawn to, so the mark
    // carries the same one.
    const QPaintDevice* device = redirected(nullptr);
    // A child outside the painted region gets no paint event in this pass, so it is given no mark
    // that could be left over for a later one.
    for (const Piece& piece : std::as_const(covered))
        if (event->region().intersects(piece.rect)) {
            markPaintCovered(piece.widget, this, device);
            m_drewPieces.append(piece.widget);
        }
}

} // namespace orvex
