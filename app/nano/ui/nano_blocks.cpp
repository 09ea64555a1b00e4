/*
 * Builds the widgets that the Nano sheets are put together from. NanoTapSurface holds the chosen
 * flag, the animated share between the plain and the chosen look, and the press ink; its
 * subclasses supply the two looks and their contents. setChosen starts the blend and calls
 * chosenChanged so that a subclass can swap its icon, and painting reads the share at that moment.
 * The free functions return cards, headers, buttons and frames without a parent, so the caller
 * must put them in a layout or otherwise own them. Colours come from the theme in effect when they
 * are asked for.
 */
#include "app/nano/ui/nano_blocks.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/gradient_button.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/nano/nano_setup_model.h"
#include "app/nano/nano_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// Wraps the text in U+2066 and U+2069, the Unicode left-to-right isolate marks, so that an IP
// address or "-65 dBm" keeps its order inside an Arabic line. The marks become part of the string,
// so use the result for display and not for comparing.
QString ltrIsolate(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

namespace nano_colors {
QColor green()
{
    return appColors().light ? QColor(0x22C55E) : QColor(0x34D399);
}
QColor amber()
{
    return appColors().light ? QColor(0xF59E0B) : QColor(0xFBBF24);
}
QColor red()
{
    return appColors().light ? QColor(0xEF4444) : QColor(0xF87171);
}
QColor plainTile()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1B1E27);
}
// The light border is opaque, while the dark one is white at 12 percent and so takes on the colour
// beneath it.
QColor plainBorder()
{
    return appColors().light ? QColor(0xE2E4EA) : style::withAlpha(Qt::white, 0.12);
}
} // namespace nano_colors

namespace {

// The labels lie on top of a tap surface. Letting the mouse through sends the press to the button
// below, so a tap on the text counts as a tap on the tile.
QLabel* passiveLabel(const QString& text, qreal size, int weight, const QColor& color)
{
    QLabel* label = wrappedTextLabel(text, size, weight, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Lays the title row above m_body, a nested column that is left empty here for the section's own
// content. Spacing inside m_body (8) is separate from the gap under the title (10).
NanoSetupSectionCard::NanoSetupSectionCard(const QString& title, Icon icon, QWidget* parent) : AppCard(nullptr, parent)
{
    const AppColors& c = appColors();
    setPlain(true);
    setRadius(14);
    setBackground(c.light ? QColor(Qt::white) : QColor(0x1E2129));
    setBorderColor(nano_colors::plainBorder());
    setPadding(QMargins(12, 10, 12, 12));
    auto* column = contentLayout();
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* mark = new IconLabel(icon, 17);
    mark->setColor(c.accent);
    head->addWidget(mark);
    // The stretch of 1 gives the title all the width left by the icon, which it needs in order to
    // wrap.
    head->addWidget(wrappedTextLabel(title, 13.5, 900, c.text), 1);
    column->addLayout(head);
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    column->addLayout(m_body);
}

// The share starts at its end value, 0 or 1, so a surface created as chosen appears that way at
// once instead of animating in.
NanoTapSurface::NanoTapSurface(bool chosen, std::chrono::milliseconds change, qreal radius, QWidget* parent)
    : QAbstractButton(parent),
      m_chosen(chosen),
      m_change(change),
      m_radius(radius),
      m_share(this, chosen ? 1 : 0),
      m_ink(this)
{
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

void NanoTapSurface::setChosen(bool chosen)
{
    // Setting the same value again must not restart the animation or run the subclass hook.
    if (chosen == m_chosen)
        return;
    // The flag has to change before chosenChanged runs, because the hooks read isChosen() to pick
    // their icon.
    m_chosen = chosen;
    m_share.animateTo(chosen ? 1 : 0, m_change);
    chosenChanged();
    update();
}

// Gives the colour blend and the ink the same progress, so both stand at one fixed point.
void NanoTapSurface::holdAt(qreal progress)
{
    m_share.holdAt(progress);
    m_ink.holdAt(progress);
}

// Draws the fill and border, then the ink over them. Both looks are asked for on each paint and
// blended by the share, so a theme change or a running animation needs only a repaint. The painter
// keeps the border's pen and the fill brush afterwards; a subclass that draws more must set its
// own.
void NanoTapSurface::paintSurface(QPainter& p) const
{
    const Look plain = look(false);
    const Look chosen = look(true);
    const qreal t = m_share.value();
    // The width is blended too: a row going from 0.7 to 1.2 has 0.95 halfway.
    const qreal borderWidth = plain.borderWidth + (chosen.borderWidth - plain.borderWidth) * t;
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half the stroke would fall outside the widget and be cut
    // off. Moving the rectangle in by half the width (0.475 for 0.95) keeps the border whole.
    const qreal inset = borderWidth / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(style::mixColors(plain.border, chosen.border, t), borderWidth));
    p.setBrush(style::mixColors(plain.fill, chosen.fill, t));
    p.drawRoundedRect(r, m_radius, m_radius);
    QPainterPath shape;
    // The ink is given the full rectangle, not the inset one, so that it can reach across the
    // border to the outer edge.
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    m_ink.paint(p, shape, surfaceInkColor());
}

void NanoTapSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSurface(p);
}

void NanoTapSurface::mousePressEvent(QMouseEvent* event)
{
    // Ink starts only for a left press on an enabled surface. The event still goes on to
    // QAbstractButton, which needs it to produce the click.
    if (isEnabled() && event->button() == Qt::LeftButton)
        m_ink.start(event->position());
    QAbstractButton::mousePressEvent(event);
}

NanoChoiceTile::NanoChoiceTile(const QString& title, const QString& subtitle, bool selected, Kind kind, QWidget* parent)
    : NanoTapSurface(selected,
        kind == Kind::modeOption ? std::chrono::milliseconds(200) : std::chrono::milliseconds(160), 11, parent),
      m_kind(kind),
      m_titleText(title)
{
    const AppColors& c = appColors();
    setAccessibleName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(8);
    // The icon and its colour are set from the argument because the base constructor does not call
    // chosenChanged, and a later setChosen with the same value returns early.
    m_mark = new IconLabel(selected ? Icon::radioChecked : Icon::radioUnchecked, 19);
    m_mark->setColor(selected ? c.accent : c.secondaryText);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Top alignment keeps the mark beside the first line when the title wraps or a subtitle
    // follows.
    row->addWidget(m_mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = passiveLabel(title, kind == Kind::modeOption ? 12 : 13, 800, c.text);
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        m_subtitle = passiveLabel(subtitle, 11.5, 400, c.secondaryText);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
}

void NanoChoiceTile::setSelectedChoice(bool selected)
{
    setChosen(selected);
}

// The icon and its colour switch at once, while the fill and border behind them blend over the
// animation's time.
void NanoChoiceTile::chosenChanged()
{
    m_mark->setIcon(isChosen() ? Icon::radioChecked : Icon::radioUnchecked);
    m_mark->setColor(isChosen() ? appColors().accent : appColors().secondaryText);
}

// Each Look gives fill, border colour and border width. A mode option rests on the theme's card
// colours; the other kind uses a half-transparent tile, so the sheet shows through.
NanoTapSurface::Look NanoChoiceTile::look(bool chosen) const
{
    const AppColors& c = appColors();
    if (m_kind == Kind::modeOption)
        return chosen ? Look{style::withAlpha(c.accent, 0.12), style::withAlpha(c.accent, 0.45), 1}
                      : Look{c.card, c.border, 0.8};
    return chosen ? Look{style::withAlpha(c.accent, 0.12), style::withAlpha(c.accent, 0.55), 1}
                  : Look{style::withAlpha(nano_colors::plainTile(), 0.5), nano_colors::plainBorder(), 0.6};
}

// The radius of 17 is half the height of 34 given by sizeHint, which makes the ends full half
// circles; change the two together.
NanoChoiceChip::NanoChoiceChip(const QString& label, bool selected, QWidget* parent)
    : NanoTapSurface(selected, std::chrono::milliseconds(160), 17, parent)
{
    setText(label);
    setAccessibleName(label);
    setFont(appFont(12.5, 800));
}

// Adds 14 pixels on each side of the label, so a text 60 pixels wide gives a chip of 88 by 34.
QSize NanoChoiceChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 28, 34};
}

// Both looks have the same border width, so the outline does not move while the colours blend.
NanoTapSurface::Look NanoChoiceChip::look(bool chosen) const
{
    const AppColors& c = appColors();
    return chosen ? Look{c.accent, c.accent, 0.8}
                  : Look{style::withAlpha(nano_colors::plainTile(), 0.5), nano_colors::plainBorder(), 0.8};
}

void NanoChoiceChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSurface(p);
    p.setFont(font());
    // paintSurface leaves the border's pen set, so the text colour must be set after it. It moves
    // towards white by the same share as the fill moves towards the accent, which keeps the label
    // readable halfway.
    p.setPen(style::mixColors(appColors().text, QColor(Qt::white), chosenShare()));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// A brand in answers means that the address replied as a Nano of that make. What is neither a
// brand nor "offline" falls to the last line and reads as not confirmed.
QString FoundNanoRow::statusText(const NanoIpCandidate& c)
{
    if (isNanoBrand(c.answers)) {
        QString arabic = u"النانو — "_s + nanoMakeName(c.answers);
        if (!c.answersModel.isEmpty() && c.answers != u"airos"_s)
            arabic += u' ' + ltrIsolate(c.answersModel);
        return pickByLanguage(arabic, u"The Nano — "_s + nanoMakeName(c.answers));
    }
    if (c.answers == u"offline"_s)
        return pickByLanguage(u"لا يجيب الآن"_s, u"Not answering now"_s);
    return pickByLanguage(u"لم يتأكد أنه نانو"_s, u"Not confirmed as a Nano"_s);
}

// A known sector name wins. Without one, via is shown instead, worded as a sector when the source
// is "sector" and as "via" otherwise.
QString FoundNanoRow::placeText(const NanoIpCandidate& c)
{
    if (!c.sector.isEmpty())
        return pickByLanguage(u"على السكتر "_s + ltrIsolate(c.sector), u"on sector "_s + c.sector);
    if (c.source == u"sector"_s)
        return pickByLanguage(u"على السكتر "_s + ltrIsolate(c.via), u"on sector "_s + c.via);
    return pickByLanguage(u"عبر "_s + ltrIsolate(c.via), u"via "_s + c.via);
}

// m_candidate is set in the initializer list because rowColor() and detailText() read it while the
// contents are being built.
FoundNanoRow::FoundNanoRow(const NanoIpCandidate& candidate, bool selected, QWidget* parent)
    : NanoTapSurface(selected, std::chrono::milliseconds(160), 11, parent), m_candidate(candidate)
{
    const AppColors& c = appColors();
    setAccessibleName(candidate.ip);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    m_icon = new IconLabel(Icon::helpOutline, 20);
    m_icon->setColor(rowColor());
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* ip = passiveLabel(ltrIsolate(candidate.ip), 14, 900, c.text);
    texts->addWidget(ip);
    m_detail = passiveLabel(detailText(), 11, 700, rowColor());
    m_detail->setObjectName(u"foundRowDetail"_s);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    // Replaces the icon set above with the one for this candidate and selection. The base
    // constructor cannot reach this override, so it has to be called here, once m_icon exists.
    chosenChanged();
}

QColor FoundNanoRow::rowColor() const
{
    return isNanoBrand(m_candidate.answers) ? nano_colors::green() : appColors().secondaryText;
}

void FoundNanoRow::chosenChanged()
{
    // Being chosen comes first, so a selected row shows the check mark whether or not it answered
    // as a Nano.
    m_icon->setIcon(
        isChosen() ? Icon::checkCircle : (isNanoBrand(m_candidate.answers) ? Icon::router : Icon::helpOutline));
}

// Joins status, place and signal, for example "The Nano — MikroTik · via ether2 · -65 dBm". An
// empty signal or "-" drops the last part, so no lone unit is shown.
QString FoundNanoRow::detailText() const
{
    QString line = statusText(m_candidate) + u" · "_s + placeText(m_candidate);
    if (!m_candidate.signal.isEmpty() && m_candidate.signal != u"-"_s)
        line += u" · "_s + ltrIsolate(m_candidate.signal + u" dBm"_s);
    return line;
}

NanoTapSurface::Look FoundNanoRow::look(bool chosen) const
{
    const bool known = isNanoBrand(m_candidate.answers);
    if (chosen)
        return {style::withAlpha(nano_colors::green(), 0.10), style::withAlpha(rowColor(), 0.6), 1.2};
    return {style::withAlpha(nano_colors::plainTile(), 0.7), style::withAlpha(rowColor(), known ? 0.6 : 0.3), 0.7};
}

// One colour sets the whole note: 10 percent for the fill, 32 percent for the border and full
// strength for the icon and text.
AppCard* nanoNote(Icon icon, const QString& text, const QColor& color)
{
    auto* card = new AppCard;
    card->setPlain(true);
    card->setRadius(12);
    card->setPadding(12);
    card->setBackground(style::withAlpha(color, 0.10));
    card->setBorderColor(style::withAlpha(color, 0.32));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* mark = new IconLabel(icon, 18);
    mark->setColor(color);
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* label = wrappedTextLabel(text, 12, 700, color);
    label->setObjectName(u"noteText"_s);
    row->addWidget(label, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* nanoSetupLoadingBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 40, 0, 40);
    auto* ring = new CircularSpinner(30);
    ring->setColor(appColors().accent);
    ring->setStrokeWidth(2.4);
    column->addWidget(ring, 0, Qt::AlignCenter);
    return block;
}

// Shows the outcome of one check: a coloured title, the message if there is one, then the values.
// Signal, link quality and LAN rows need an online reading, but the model is listed after a failed
// one too, when it is known.
AppCard* nanoTestResultCard(const NanoReading& reading, const QString& message)
{
    const AppColors& c = appColors();
    const bool online = reading.status == u"online"_s;
    // Green is for a reading that worked, red for a missing or refused login, and amber for every
    // other status, such as "unsupported".
    const QColor color = online                                                  ? nano_colors::green()
        : (reading.status == u"auth_error"_s || reading.status == u"no_login"_s) ? nano_colors::red()
                                                                                 : nano_colors::amber();
    auto* card = new AppCard;
    card->setObjectName(u"nanoTestResult"_s);
    card->setPlain(true);
    card->setRadius(12);
    card->setPadding(12);
    card->setBackground(style::withAlpha(color, 0.08));
    card->setBorderColor(style::withAlpha(color, 0.45));
    auto* column = card->contentLayout();
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* mark = new IconLabel(online ? Icon::checkCircle : Icon::error, 18);
    mark->setColor(color);
    head->addWidget(mark);
    const QString title = online ? pickByLanguage(u"يعمل — قُرئ كـ "_s + nanoMakeName(reading.brand),
                              u"Working — read as "_s + nanoMakeName(reading.brand))
                                 : pickByLanguage(u"لم يُقرأ"_s, u"Not read"_s);
    head->addWidget(wrappedTextLabel(title, 13, 900, color), 1);
    column->addLayout(head);
    if (!message.isEmpty())
        column->addWidget(wrappedTextLabel(message, 12, 400, c.text));

    QList<std::pair<QString, QString>> rows;
    // Shows whole numbers, with halves rounded away from zero: -64.5 becomes "-65".
    const auto rounded = [](double v) { return QString::number(roundHalfAway(v)); };
    if (online) {
        rows.append({pickByLanguage(u"الإشارة"_s, u"Signal"_s),
            reading.signalDbm ? rounded(*reading.signalDbm) + u" dBm"_s : u"-"_s});
        // SNR gets no row when it is unknown, whereas Signal and LAN keep theirs and show "-".
        if (reading.snrDb)
            rows.append({u"SNR"_s, rounded(*reading.snrDb) + u" dB"_s});
        // At most one of the two is listed: capacity stands in only when the reading has no CCQ.
        if (reading.ccqPct)
            rows.append({u"CCQ"_s, rounded(*reading.ccqPct) + u"%"_s});
        else if (reading.capacityMbps)
            rows.append({pickByLanguage(u"السعة"_s, u"Capacity"_s), rounded(*reading.capacityMbps) + u" Mbps"_s});
        QString lan = u"-"_s;
        // Three cases: no value keeps "-", 0 means that nothing is plugged in, and 100 gives "100
        // Mbps". The optional must be tested before it is read.
        if (reading.etherMbps)
            lan = *reading.etherMbps == 0 ? pickByLanguage(u"مفصول"_s, u"Unplugged"_s)
                                          : QString::number(*reading.etherMbps) + u" Mbps"_s;
        rows.append({u"LAN"_s, lan});
    }
    if (!reading.model.isEmpty())
        rows.append({translate("nano_device"), reading.model});
    if (!rows.isEmpty())
        column->addSpacing(2);
    for (const auto& [label, value] : rows) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(plainTextLabel(label, 12, 700, c.secondaryText));
        // The stretch pushes the label and the value to opposite edges of the card.
        line->addStretch(1);
        QLabel* v = plainTextLabel(value, 12.5, 800, c.text);
        // Without this, the minus sign of "-65 dBm" could move to the other end in a right-to-left
        // window.
        v->setLayoutDirection(Qt::LeftToRight);
        v->setObjectName(u"testValue"_s);
        line->addWidget(v);
        column->addLayout(line);
    }
    return card;
}

// Puts the drag handle above a row of icon, texts and trailing widgets. The trailing widgets are
// added to the header's layout in list order, so the header becomes their parent and deletes them
// with itself.
QWidget* nanoSheetHeader(
    const QString& title, const QString& subtitle, QList<QWidget*> trailing, std::optional<Icon> icon)
{
    const AppColors& c = appColors();
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SheetDragHandle); // the bar is drawn centred in the whole width
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    if (icon) {
        auto* mark = new IconLabel(*icon, 22);
        mark->setColor(c.accent);
        mark->setFixedSize(34, 34);
        row->addWidget(mark, 0, Qt::AlignTop);
    } else {
        auto* picture = new QLabel;
        // At a device pixel ratio of 2 this makes a 60 pixel picture for a 30 pixel label, so it
        // stays sharp. The pixmap's own ratio remains 1, so setScaledContents below is needed to
        // fit it; otherwise it would be drawn too large and cut.
        picture->setPixmap(QPixmap(u":/assets/images/nano.png"_s)
                               .scaled(30 * picture->devicePixelRatio(), 30 * picture->devicePixelRatio(),
                                   Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture->setFixedSize(30, 30);
        picture->setScaledContents(true);
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* titleLabel = wrappedTextLabel(title, 17, 800, c.text);
    titleLabel->setObjectName(u"sheetTitle"_s);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        QLabel* sub = wrappedTextLabel(subtitle, 12.5, 500, c.secondaryText);
        sub->setObjectName(u"sheetSubtitle"_s);
        // Allows two lines and 2 pixels to spare: a line spacing of 16 gives 34. Further lines are
        // cut off, so a long subtitle cannot push the sheet's content down.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    for (QWidget* w : trailing)
        row->addWidget(w, 0, Qt::AlignTop);
    column->addLayout(row);
    return header;
}

GradientButton* nanoFilledButton(const QString& label, const QColor& color, std::optional<Icon> icon)
{
    auto* button = new GradientButton(label);
    // The button paints a gradient; giving the same colour twice makes it one flat fill.
    button->setColors(QList<QColor>{color, color});
    button->setIconGlyph(icon);
    button->setButtonHeight(42);
    return button;
}

QPushButton* nanoTextButton(const QString& label, const QColor& color)
{
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFont(appFont(13, 700));
    // The colours are written as #AARRGGBB so that their alpha survives in the style sheet. The
    // disabled text is the same colour at 40 percent.
    button->setStyleSheet(u"QPushButton{background:transparent;color:%1;border:none;padding:6px 10px;}"
                          u"QPushButton:disabled{color:%2;}"_s.arg(
                              color.name(QColor::HexArgb), style::withAlpha(color, 0.4).name(QColor::HexArgb)));
    return button;
}

QWidget* nanoSheetFrame(QWidget* sheet, qreal top)
{
    auto* frame = new BottomSheetFrame(nano_colors::plainTile(), 18);
    // Takes the first scroll area found inside the sheet, so the sheet must be fully built before
    // it is framed. A sheet without one passes null here.
    frame->setContent(sheet, sheet->findChild<QAbstractScrollArea*>());
    frame->setExtent({0, 0.5, top});
    return frame;
}

// Call this after the scroll area has its widget: QScrollArea::setWidget turns the widget's
// background fill on, and the last step here turns it off again. Called earlier, it would find no
// widget and leave that fill in place.
void clearScrollBackground(QScrollArea* scroll)
{
    scroll->setStyleSheet(u"QScrollArea{background:transparent;border:none;}"_s);
    scroll->viewport()->setAutoFillBackground(false);
    if (QWidget* content = scroll->widget())
        content->setAutoFillBackground(false);
}

void styleNanoField(QLineEdit* edit, const QString& hint, bool leftToRight)
{
    const AppColors& c = appColors();
    edit->setPlaceholderText(hint);
    edit->setFont(appFont(13, 600));
    edit->setMinimumHeight(40);
    // Forces left to right for values such as addresses. False leaves the direction as it was and
    // does not reset an earlier setting.
    if (leftToRight)
        edit->setLayoutDirection(Qt::LeftToRight);
    // The colours are fixed in the style sheet as text at this moment, so after a theme change the
    // field keeps the old ones until this is called again.
    edit->setStyleSheet(
        u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:6px 12px;}"
        u"QLineEdit:focus{border:1.4px solid %4;}"
        u"QLineEdit:disabled{color:%5;}"_s.arg(c.card.name(QColor::HexArgb), c.text.name(QColor::HexArgb),
            c.border.name(QColor::HexArgb), c.accent.name(QColor::HexArgb), c.secondaryText.name(QColor::HexArgb)));
}

} // namespace orvex
