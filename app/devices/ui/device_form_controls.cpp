#include "app/devices/ui/device_form_controls.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/device_forms.h"
#include "app/devices/device_texts.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/flow_row.h"
#include "app/kit/form_fields.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/text_labels.h"
#include "app/kit/tinted_drawing.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QColor kSegmentBlue(0x04, 0x9F, 0xD9);

QColor formHintColor()
{
    return appColors().light ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x52, 0x52, 0x5B);
}

QString currentLanguage()
{
    return LanguageScope::current().code();
}

// A painted button that takes the width its layout gives it.
void makeTappableControl(QAbstractButton* button, const QString& name)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(name);
}

class SegmentButton final : public QAbstractButton
{
public:
    SegmentButton(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        makeTappableControl(this, label);
        setFixedHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSelectedLook(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(m_selected ? kSegmentBlue : c.border, m_selected ? 1.2 : 0.8));
        p.setBrush(m_selected ? style::withAlpha(kSegmentBlue, 0.14) : QColor(Qt::transparent));
        p.drawRoundedRect(box, 10, 10);
        p.setFont(appFont(12, m_selected ? 800 : 600));
        p.setPen(m_selected ? c.text : c.secondaryText);
        p.drawText(box, Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, box.width() - 8));
    }

private:
    bool m_selected = false;
};

// A round pill of the tower picker.
class TowerPill final : public QAbstractButton
{
public:
    TowerPill(const QString& label, std::optional<Icon> icon, QWidget* parent) : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        makeTappableControl(this, label);
        setFixedHeight(34);
    }
    void setSelectedLook(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool selectedLook() const { return m_selected; }
    QSize sizeHint() const override
    {
        // Measured in the bolder face of a selected pill, with room for rounding.
        const qreal w = QFontMetricsF(appFont(12, 800)).horizontalAdvance(text()) + 6;
        return {int(std::ceil(std::min<qreal>(w, 200) + (m_icon ? 48 : 30))), 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(m_selected ? c.accent : c.border, m_selected ? 1.2 : 0.8));
        p.setBrush(m_selected ? style::withAlpha(c.accent, 0.16) : QColor(Qt::transparent));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        QRectF textBox = box.adjusted(14, 0, -14, 0);
        if (m_icon) {
            const QRectF glyph = QStyle::visualRect(
                layoutDirection(), box.toRect(), QRectF(box.left() + 12, box.top(), 18, box.height()).toRect());
            paintIcon(p, glyph, *m_icon, m_selected ? c.accent : c.secondaryText, 16);
            textBox = QStyle::visualRect(layoutDirection(), box.toRect(), box.adjusted(34, 0, -12, 0).toRect());
        }
        p.setFont(appFont(12, m_selected ? 800 : 600));
        p.setPen(m_selected ? c.text : c.secondaryText);
        p.drawText(
            textBox, Qt::AlignCenter, QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    std::optional<Icon> m_icon;
    bool m_selected = false;
};

class DeviceTypeTile final : public QAbstractButton
{
public:
    DeviceTypeTile(const QString& type, bool compact, QWidget* parent) : QAbstractButton(parent), m_type(type)
    {
        makeTappableControl(this, brandLabelOf(type));
        setCheckable(false);
        setFixedHeight(compact ? 62 : 86);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }
    void setSelectedLook(bool selected)
    {
        m_selected = selected;
        setAccessibleDescription(selected ? u"selected"_s : QString());
        update();
    }
    bool selectedLook() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        const QColor brand = brandColorOf(m_type);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (m_selected) {
            p.setPen(QPen(style::withAlpha(brand, 0.25), 4));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 14, 14);
        }
        p.setPen(QPen(m_selected ? brand : c.border, m_selected ? 1.4 : 0.8));
        p.setBrush(m_selected ? style::withAlpha(brand, 0.14) : c.pageBackground);
        p.drawRoundedRect(box, 13, 13);
        const bool compact = height() < 70;
        const qreal logoHeight = compact ? 24 : 36;
        const QSize logoBox(int(std::min<qreal>(box.width() - 16, 64)), int(logoHeight));
        const QPixmap logo = brandLogoPixmap(m_type, logoBox, c.text, devicePixelRatioF());
        p.setOpacity(m_selected ? 1.0 : 0.62);
        const qreal top = box.top() + (compact ? 8 : 12);
        if (!logo.isNull())
            p.drawPixmap(QPointF(box.center().x() - logoBox.width() / 2.0, top), logo);
        p.setOpacity(1);
        p.setFont(appFont(compact ? 11 : 12, m_selected ? 800 : 600));
        p.setPen(m_selected ? c.text : c.secondaryText);
        const QRectF label(box.left() + 4, top + logoHeight + 4, box.width() - 8, 18);
        p.drawText(label, Qt::AlignCenter,
            QFontMetricsF(p.font()).elidedText(brandLabelOf(m_type), Qt::ElideRight, label.width()));
        if (m_selected) {
            // The mark stands in the top corner at the end of the reading direction.
            const QRectF corner(box.right() - 20, box.top() + 4, 16, 16);
            const QRectF mark = QStyle::visualRect(layoutDirection(), box.toRect(), corner.toRect());
            p.setPen(Qt::NoPen);
            p.setBrush(brand);
            p.drawEllipse(mark);
            paintIcon(p, mark, Icon::check, Qt::white, 12);
        }
    }

private:
    QString m_type;
    bool m_selected = false;
};

} // namespace

QColor editorSheetColor()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27);
}

QColor brandColorOf(const QString& type)
{
    if (type == u"mikrotik")
        return QColor(0x3B, 0x82, 0xF6);
    if (type == u"ubnt")
        return QColor(0x06, 0xB6, 0xD4);
    if (type == u"mimosa")
        return QColor(0xFF, 0x8A, 0x3D);
    if (type == u"tplink")
        return QColor(0x4A, 0xCB, 0xD6);
    if (type == u"cisco")
        return QColor(0x04, 0x9F, 0xD9);
    return QColor(0xA8, 0x55, 0xF7);
}

QPixmap brandLogoPixmap(const QString& type, QSize box, const QColor& colour, qreal dpr)
{
    return tintedDrawing(u":/assets/images/devices/"_s + type + u".svg"_s, box, colour, dpr);
}

QScrollArea* sheetScrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // The scroll area fills what it holds with the page colour: the sheet's own shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

FormSection::FormSection(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"FormSection"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(6);
    auto* handle = new SheetDragHandle(this);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(18, 4, 14, 4);
    m_title = plainTextLabel(title, 16, 800, c.text, this);
    m_title->setObjectName(u"formTitle"_s);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(m_title, 1);
    auto* close = new CardIconButton(
        Icon::close, c.secondaryText, appText(currentLanguage(), "cancel"),
        [this] { closeRoute(this, QVariant(false)); }, 32, 18, this);
    close->setObjectName(u"formClose"_s);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto* content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(18, 6, 18, 24);
    m_body->setSpacing(10);
    m_scroll = sheetScrollArea(content, this);
    column->addWidget(m_scroll, 1);
}

void FormSection::setTitle(const QString& title)
{
    m_title->setText(title);
}

BottomSheetFrame* formSectionFrame(FormSection* section)
{
    auto* frame = new BottomSheetFrame(editorSheetColor(), 22);
    frame->setContent(section, section->scrollArea());
    frame->setExtent(kDragSheetExtent);
    return frame;
}

QWidget* formGroupTitle(Icon icon, const QString& title, QWidget* parent)
{
    const AppColors& c = appColors();
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 8, 2, 0);
    row->setSpacing(6);
    auto* glyph = new IconLabel(icon, 15, box);
    glyph->setColor(c.secondaryText);
    row->addWidget(glyph);
    row->addWidget(plainTextLabel(title, 12, 800, c.secondaryText, box), 1);
    return box;
}

DeviceFormField::DeviceFormField(
    const QString& label, std::optional<Icon> icon, Keyboard keyboard, bool technical, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_field = new DecoratedTextField(fieldDecoration(label, icon), this);
    QLineEdit* edit = m_field->lineEdit();
    if (technical) {
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    }
    if (keyboard == Keyboard::number) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,5}"_s), edit));
        edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
    } else if (keyboard == Keyboard::address) {
        edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhUrlCharactersOnly);
    }
    column->addWidget(m_field);
    m_supporting = wrappedTextLabel(QString(), 11, 500, formHintColor(), this);
    m_supporting->setObjectName(u"supporting"_s);
    m_supporting->setContentsMargins(12, 0, 12, 0);
    m_supporting->hide();
    column->addWidget(m_supporting);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_onChange)
            m_onChange(text);
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

QLineEdit* DeviceFormField::lineEdit() const
{
    return m_field->lineEdit();
}

QString DeviceFormField::text() const
{
    return m_field->text();
}

void DeviceFormField::setText(const QString& text)
{
    m_field->setText(text);
}

void DeviceFormField::setHint(const QString& hint)
{
    m_field->setHint(hint);
}

void DeviceFormField::setErrorText(const std::optional<QString>& error)
{
    if (error.value_or(QString()) != m_field->errorText())
        m_field->setErrorText(error.value_or(QString()));
}

QString DeviceFormField::errorText() const
{
    return m_field->errorText();
}

void DeviceFormField::setSupportingText(const QString& text)
{
    if (m_supporting->text() == text && m_supporting->isHidden() == text.isEmpty())
        return;
    m_supporting->setText(text);
    m_supporting->setVisible(!text.isEmpty());
}

QString DeviceFormField::supportingText() const
{
    return m_supporting->isHidden() ? QString() : m_supporting->text();
}

PasswordField* formPasswordField(const QString& label, std::function<void(const QString&)> onChange)
{
    auto* field = new PasswordField(label);
    field->setOnChanged(std::move(onChange));
    return field;
}

SegmentedChoice::SegmentedChoice(QStringList values, const QStringList& labels, QString selected,
    std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_selected(std::move(selected))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int i = 0; i < m_values.size(); ++i) {
        auto* segment = new SegmentButton(labels.value(i, m_values[i]), this);
        segment->setObjectName(u"segment:"_s + m_values[i]);
        connect(segment, &QAbstractButton::clicked, this, [onSelect, value = m_values[i]] {
            if (onSelect)
                onSelect(value);
        });
        m_segments.append(segment);
        row->addWidget(segment, 1);
    }
    setSelected(m_selected);
}

void SegmentedChoice::setSelected(const QString& value)
{
    m_selected = value;
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<SegmentButton*>(m_segments[i])->setSelectedLook(m_values[i] == value);
}

QAbstractButton* SegmentedChoice::segment(const QString& value) const
{
    const qsizetype i = m_values.indexOf(value);
    return i < 0 ? nullptr : m_segments[i];
}

FormSwitchRow::FormSwitchRow(const QString& label, bool value, std::function<void(bool)> onChange, QWidget* parent)
    : QAbstractButton(parent), m_onChange(std::move(onChange)), m_value(value)
{
    setText(label);
    makeTappableControl(this, label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_switch = new AppSwitch(this);
    m_switch->setChecked(value);
    // The row and the switch ask for the same thing: the other value.
    m_switch->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_switch->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->addStretch(1);
    row->addWidget(m_switch);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onChange)
            m_onChange(!m_value);
    });
}

void FormSwitchRow::setValue(bool value)
{
    m_value = value;
    m_switch->setChecked(value);
}

QSize FormSwitchRow::sizeHint() const
{
    return {200, 44};
}

void FormSwitchRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setFont(appFont(13, 600));
    p.setPen(c.text);
    const QRect textBox = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(6, 0, -64, 0));
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, text());
}

LinkEndCard::LinkEndCard(const QString& title, const QString& subtitle, Icon icon, QColor color, QWidget* parent)
    : QWidget(parent), m_color(std::move(color))
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 14);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* glyph = new IconLabel(icon, 16, this);
    glyph->setColor(m_color);
    glyph->setFixedSize(28, 28);
    header->addWidget(glyph);
    header->addWidget(plainTextLabel(title, 13, 800, c.text, this));
    if (!subtitle.isEmpty())
        header->addWidget(plainTextLabel(u"· "_s + subtitle, 12, 600, c.secondaryText, this));
    header->addStretch(1);
    column->addLayout(header);
    m_fields = new QVBoxLayout;
    m_fields->setSpacing(10);
    column->addLayout(m_fields);
}

void LinkEndCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint::strokedBox(p, rect(), style::withAlpha(m_color, 0.05), style::withAlpha(m_color, 0.30));
    // The icon's tile behind the glyph of the header.
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_color, 0.16));
    const QRect tile = QStyle::visualRect(layoutDirection(), rect(), QRect(12, 12, 28, 28));
    p.drawRoundedRect(QRectF(tile), 8, 8);
}

// The header of the advanced panel: icon, title and the turning arrow; a tap anywhere toggles.
class AdvancedHeader final : public QAbstractButton
{
public:
    explicit AdvancedHeader(QWidget* parent) : QAbstractButton(parent)
    {
        makeTappableControl(this, pickByLanguage(u"إعدادات متقدمة"_s, u"Advanced settings"_s));
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override { }
};

AdvancedSettingsPanel::AdvancedSettingsPanel(bool expanded, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), m_expanded(expanded)
{
    setObjectName(u"advancedPanel"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    m_header = new AdvancedHeader(this);
    m_header->setObjectName(u"advancedHeader"_s);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* glyph = new IconLabel(Icon::tune, 17, m_header);
    glyph->setColor(c.secondaryText);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    QLabel* title
        = plainTextLabel(pickByLanguage(u"إعدادات متقدمة"_s, u"Advanced settings"_s), 13, 700, c.text, m_header);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title, 1);
    m_arrow = new IconLabel(Icon::expandMore, 20, m_header);
    m_arrow->setColor(c.secondaryText);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_arrow);
    column->addWidget(m_header);
    m_body = new QWidget(this);
    m_fields = new QVBoxLayout(m_body);
    m_fields->setContentsMargins(0, 2, 0, 12);
    m_fields->setSpacing(10);
    column->addWidget(m_body);
    connect(m_header, &QAbstractButton::clicked, this, [onToggle] {
        if (onToggle)
            onToggle();
    });
    // The body grows and shrinks from its top; open, it has no cap on its height.
    m_open = new ValueAnimation(this, expanded ? 1 : 0);
    connect(m_open, &ValueAnimation::valueChanged, this, [this](qreal v) {
        m_body->setVisible(v > 0);
        m_body->setMaximumHeight(v >= 1 ? QWIDGETSIZE_MAX : int(v * m_body->sizeHint().height()));
    });
    m_body->setVisible(expanded);
    m_arrow->setIcon(expanded ? Icon::expandLess : Icon::expandMore);
}

void AdvancedSettingsPanel::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_arrow->setIcon(expanded ? Icon::expandLess : Icon::expandMore);
    m_open->animateTo(expanded ? 1 : 0, std::chrono::milliseconds(180), easingCurve(Curve::easeOutCubic));
}

void AdvancedSettingsPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 0.8));
    p.setBrush(appColors().pageBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

InterfaceField::InterfaceField(const QString& label, QString type, std::function<InterfaceProbe()> probeSource,
    InterfacePickerOpener opener, QWidget* parent)
    : QAbstractButton(parent),
      m_label(label),
      m_type(std::move(type)),
      m_probe(std::move(probeSource)),
      m_opener(std::move(opener))
{
    makeTappableControl(this, label);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] { pick(); });
}

void InterfaceField::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit valueChanged(value);
}

void InterfaceField::setType(const QString& type)
{
    m_type = type;
    update();
}

void InterfaceField::setLabel(const QString& label)
{
    m_label = label;
    update();
}

QString InterfaceField::shownText() const
{
    const QString trimmed = m_value.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return appText(currentLanguage(), "dm_iface_default").replace(u"%s"_s, defaultInterfaceFor(m_type));
}

void InterfaceField::pick()
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!m_opener || !m_probe)
        return;
    QPointer<InterfaceField> self(this);
    auto choosing = m_opener(this, m_value.trimmed(), m_probe());
    detach([](QPointer<InterfaceField> self, QCoro::Task<std::optional<QString>> task) -> QCoro::Task<> {
        const std::optional<QString> chosen = co_await task;
        if (self && chosen)
            self->setValue(*chosen);
    }(self, std::move(choosing)));
}

QSize InterfaceField::sizeHint() const
{
    return {240, 56};
}

void InterfaceField::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    const FieldDecoration look = fieldDecoration(m_label, Icon::settingsEthernet);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 8, -1, -1);
    p.setPen(QPen(look.enabledBorder, look.enabledBorderWidth));
    p.setBrush(look.fill);
    p.drawRoundedRect(box, look.radius, look.radius);
    const Qt::LayoutDirection dir = layoutDirection();
    const auto visual = [&](const QRectF& r) { return QRectF(QStyle::visualRect(dir, rect(), r.toRect())); };
    paintIcon(p, visual(QRectF(box.left() + 10, box.top(), 22, box.height())), Icon::settingsEthernet, look.muted, 18);
    paintIcon(p, visual(QRectF(box.right() - 32, box.top(), 22, box.height())), Icon::expandMore, look.muted, 20);
    // The label stands in the border, as on a filled field.
    p.setFont(appFont(11, 600));
    const QFontMetricsF fm(p.font());
    const qreal labelWidth = std::min<qreal>(fm.horizontalAdvance(m_label) + 8, box.width() - 40);
    const QRectF labelBox = visual(QRectF(box.left() + 12, 0, labelWidth, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(editorSheetColor());
    p.drawRect(labelBox.adjusted(0, 4, 0, -4));
    p.setPen(look.muted);
    p.drawText(labelBox, Qt::AlignCenter, fm.elidedText(m_label, Qt::ElideRight, labelWidth - 4));
    const bool empty = m_value.trimmed().isEmpty();
    p.setFont(appFont(13, empty ? 500 : 700));
    p.setPen(empty ? c.secondaryText : c.text);
    const QRectF textBox = visual(QRectF(box.left() + 38, box.top(), box.width() - 76, box.height()));
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
        QFontMetricsF(p.font()).elidedText(shownText(), Qt::ElideRight, textBox.width()));
}

TowerPicker::TowerPicker(
    QList<Tower> towers, const QString& selected, std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent), m_towers(std::move(towers)), m_selected(selected)
{
    setObjectName(u"towerPicker"_s);
    auto* flow = new FlowRow(this, 6);
    const QString lang = currentLanguage();
    static const QRegularExpression edges(uR"(^[-+\s]+|[-+\s]+$)"_s);
    const auto add = [&](const QString& value, const QString& label, std::optional<Icon> icon) {
        auto* pill = new TowerPill(label, icon, this);
        pill->setObjectName(u"pill:"_s + value);
        connect(pill, &QAbstractButton::clicked, this, [onSelect, value] {
            if (onSelect)
                onSelect(value);
        });
        flow->addWidget(pill);
        m_pills.append({value, pill});
    };
    add(QString(), appText(lang, "no_tower").remove(edges), std::nullopt);
    for (const Tower& t : std::as_const(m_towers))
        add(t.id, t.name.isEmpty() ? appText(lang, "tower") + u' ' + t.id : t.name, Icon::cellTower);
    add(kNewTowerChoice, appText(lang, "add_new_tower").remove(edges), Icon::addCircle);
    setSelected(selected);
}

QString TowerPicker::effectiveSelection() const
{
    return effectiveTowerChoice(m_selected, m_towers);
}

void TowerPicker::setSelected(const QString& value)
{
    m_selected = value;
    const QString shown = effectiveSelection();
    for (const auto& [pillValue, pill] : std::as_const(m_pills))
        static_cast<TowerPill*>(pill)->setSelectedLook(pillValue == shown);
}

QAbstractButton* TowerPicker::pill(const QString& value) const
{
    for (const auto& [pillValue, pill] : m_pills)
        if (pillValue == value)
            return pill;
    return nullptr;
}

DeviceTypePicker::DeviceTypePicker(QStringList types, const QString& selected, bool compact,
    std::function<void(const QString&)> onSelect, QWidget* parent)
    : QWidget(parent), m_types(std::move(types))
{
    setObjectName(u"typePicker"_s);
    if (!selected.isEmpty() && !m_types.contains(selected))
        m_types.append(selected);
    const int n = int(m_types.size());
    const int perRow = n <= 5 ? std::max(n, 1) : (n + 1) / 2;
    m_rows = (n + perRow - 1) / perRow;
    const bool small = compact || m_rows > 1;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int i = 0; i < n; ++i) {
        auto* tile = new DeviceTypeTile(m_types[i], small, this);
        tile->setObjectName(u"type:"_s + m_types[i]);
        connect(tile, &QAbstractButton::clicked, this, [onSelect, type = m_types[i]] {
            if (onSelect)
                onSelect(type);
        });
        m_tiles.append(tile);
        grid->addWidget(tile, i / perRow, i % perRow);
    }
    // Every column as wide as the others, a shorter last row's empty cells included.
    for (int col = 0; col < perRow; ++col)
        grid->setColumnStretch(col, 1);
    setSelected(selected);
}

void DeviceTypePicker::setSelected(const QString& type)
{
    for (int i = 0; i < m_tiles.size(); ++i)
        static_cast<DeviceTypeTile*>(m_tiles[i])->setSelectedLook(m_types[i] == type);
}

QAbstractButton* DeviceTypePicker::tile(const QString& type) const
{
    const qsizetype i = m_types.indexOf(type);
    return i < 0 ? nullptr : m_tiles[i];
}

QString deviceTypeNoteText(const QString& type, QStringView language)
{
    if (type == u"mikrotik")
        return pickByLanguage(language, u"يُقرأ عبر واجهة API (المنفذ 8728): مستخدم الراوتر وكلمة مروره."_s,
            u"Read through its API (port 8728): the router's user and password."_s);
    if (type == u"ubnt")
        return pickByLanguage(language, u"يُقرأ عبر SSH: مستخدم واجهة الجهاز وكلمة مروره."_s,
            u"Read over SSH: the device's user and password."_s);
    if (type == u"mimosa")
        return pickByLanguage(language,
            u"ميموسا بكل طرازاتها: عنوان الجهاز وكلمة مرور واجهة الويب فقط، بلا اسم مستخدم."_s,
            u"Every Mimosa model: the address and the web interface password only, no user name."_s);
    if (type == u"cisco")
        return pickByLanguage(language,
            u"سويجات سسكو تُقرأ عبر SNMP للقراءة فقط: المنافذ ووصلاتها وسرعاتها والترفك. فعّله في السويتش بسطر: "_s
                + QChar(0x2066) + u"snmp-server community <name> RO"_s + QChar(0x2069),
            u"Cisco switches are read over read-only SNMP: ports, their links and speeds, traffic. Turn it on with: "
            "snmp-server community <name> RO"_s);
    if (type == u"tplink")
        return pickByLanguage(language,
            u"أجهزة تي بي لينك (CPE و WBS): مستخدم واجهة الويب وكلمة مروره. يدخل البرنامج ويخرج في كل قراءة حتى تبقى صفحة الجهاز متاحة لك."_s,
            u"TP-Link outdoor radios (CPE and WBS): the web interface user and password. Each reading signs in and out "
            "again, so the device page stays free for you."_s);
    return pickByLanguage(language, u"يُقرأ عبر SNMP: اكتب الـ community (غالباً public)."_s,
        u"Read over SNMP: type the community (usually public)."_s);
}

DeviceTypeNote::DeviceTypeNote(const QString& type, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"typeNote"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    m_glyph = new IconLabel(Icon::info, 17, this);
    row->addWidget(m_glyph, 0, Qt::AlignTop);
    m_text = wrappedTextLabel(QString(), 12, 500, appColors().secondaryText, this);
    row->addWidget(m_text, 1);
    setType(type);
}

void DeviceTypeNote::setType(const QString& type)
{
    m_type = type;
    m_glyph->setColor(brandColorOf(type));
    m_text->setText(deviceTypeNoteText(type, currentLanguage()));
    update();
}

QString DeviceTypeNote::text() const
{
    return m_text->text();
}

void DeviceTypeNote::paintEvent(QPaintEvent*)
{
    const QColor brand = brandColorOf(m_type);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style::withAlpha(brand, 0.25), 1));
    p.setBrush(style::withAlpha(brand, 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

SheetActionButton::SheetActionButton(const QString& label, Icon icon, QColor color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(std::move(color))
{
    setToolTip(label);
    makeTappableControl(this, label);
    setFixedSize(44, 44);
    auto* spinner = new CircularSpinner(18, 2.2, this);
    spinner->setColor(m_color);
    spinner->setGeometry(13, 13, 18, 18);
    spinner->hide();
    m_spinner = spinner;
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap && !m_busy)
            m_onTap();
    });
}

void SheetActionButton::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    update();
}

void SheetActionButton::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SheetActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal alpha = m_onTap ? 1.0 : 0.45;
    p.setPen(QPen(style::withAlpha(m_color, 0.35 * alpha), 1));
    p.setBrush(style::withAlpha(m_color, 0.12 * alpha));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    if (!m_busy)
        paintIcon(p, QRectF(rect()), m_icon, style::withAlpha(m_color, alpha), 20);
}

} // namespace orvex
