#pragma once

#include "app/devices/device_entry.h"
#include "app/devices/device_records.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class AppSwitch;
class BottomSheetFrame;
class DecoratedTextField;
class GradientButton;
class IconLabel;
class PasswordField;
class ValueAnimation;
enum class Icon : char16_t;

// The controls of the device and link forms and the towers sheet. Each shows what its owner gives
// it and reports every user action through a callback; the owner keeps the values.

QColor editorSheetColor();
QColor brandColorOf(const QString& type);
// The brand's logo drawn in one colour; a null pixmap when it cannot be read.
QPixmap brandLogoPixmap(const QString& type, QSize box, const QColor& colour, qreal dpr);

// A frameless scroll area over `content` that lets the sheet's colour show through.
QScrollArea* sheetScrollArea(QWidget* content, QWidget* parent);

// A form sheet's whole content: the drag handle, the title with a close button (which closes the
// sheet with false) and a scrolling body.
class FormSection final : public QWidget
{
    Q_OBJECT
public:
    explicit FormSection(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    QScrollArea* scrollArea() const { return m_scroll; }
    void setTitle(const QString& title);

private:
    QLabel* m_title;
    QScrollArea* m_scroll;
    QVBoxLayout* m_body;
};

// The sheet around a section: 86 % of the window, pulled between 45 % and 95 %.
BottomSheetFrame* formSectionFrame(FormSection* section);

// A small icon and bold title above a group of fields.
QWidget* formGroupTitle(Icon icon, const QString& title, QWidget* parent = nullptr);

// A labelled one-line field with an optional note under it. A technical field (addresses, ports,
// users, communities) reads left to right in both languages and has no text prediction.
class DeviceFormField final : public QWidget
{
    Q_OBJECT
public:
    enum class Keyboard { text, number, address };
    DeviceFormField(const QString& label, std::optional<Icon> icon, Keyboard keyboard = Keyboard::text,
        bool technical = false, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const;
    DecoratedTextField* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    void setErrorText(const std::optional<QString>& error);
    QString errorText() const;
    // Empty hides the note.
    void setSupportingText(const QString& text);
    QString supportingText() const;
    void setOnChange(std::function<void(const QString&)> onChange) { m_onChange = std::move(onChange); }

private:
    DecoratedTextField* m_field;
    QLabel* m_supporting;
    std::function<void(const QString&)> m_onChange;
};

// A password field of the forms with its error under it.
PasswordField* formPasswordField(const QString& label, std::function<void(const QString&)> onChange);

// A row of equal segments; the selected one bold with a blue tint and ring.
class SegmentedChoice final : public QWidget
{
    Q_OBJECT
public:
    SegmentedChoice(QStringList values, const QStringList& labels, QString selected,
        std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);
    void setSelected(const QString& value);
    QString selected() const { return m_selected; }
    QAbstractButton* segment(const QString& value) const;

private:
    QStringList m_values;
    QString m_selected;
    QList<QAbstractButton*> m_segments;
};

// A label and a switch; a tap anywhere asks for the other value.
class FormSwitchRow final : public QAbstractButton
{
    Q_OBJECT
public:
    FormSwitchRow(const QString& label, bool value, std::function<void(bool)> onChange, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppSwitch* m_switch;
    std::function<void(bool)> m_onChange;
    bool m_value;
};

// A card tinted with a colour holding one end's fields.
class LinkEndCard final : public QWidget
{
    Q_OBJECT
public:
    LinkEndCard(const QString& title, const QString& subtitle, Icon icon, QColor color, QWidget* parent = nullptr);
    QVBoxLayout* fields() const { return m_fields; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QVBoxLayout* m_fields;
};

// The folding "Advanced settings" group.
class AdvancedSettingsPanel final : public QWidget
{
    Q_OBJECT
public:
    AdvancedSettingsPanel(bool expanded, std::function<void()> onToggle, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QVBoxLayout* fields() const { return m_fields; }
    QAbstractButton* header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_header;
    IconLabel* m_arrow;
    QWidget* m_body;
    QVBoxLayout* m_fields;
    ValueAnimation* m_open;
    bool m_expanded;
};

// Opens the interface picker with the field's trimmed text and the form's probe; the chosen
// name, the empty text for the default, or none when dismissed.
using InterfacePickerOpener
    = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString current, InterfaceProbe probe)>;

// The traffic interface: looks like a field, is not typed into, opens the picker.
class InterfaceField final : public QAbstractButton
{
    Q_OBJECT
public:
    InterfaceField(const QString& label, QString type, std::function<InterfaceProbe()> probeSource,
        InterfacePickerOpener opener, QWidget* parent = nullptr);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    void setType(const QString& type);
    void setLabel(const QString& label);
    // What it shows: the trimmed name, or the default hint.
    QString shownText() const;
    // The tap: the picker, then its answer (if any) into the field.
    void pick();
    QSize sizeHint() const override;

signals:
    void valueChanged(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_type;
    QString m_value;
    std::function<InterfaceProbe()> m_probe;
    InterfacePickerOpener m_opener;
};

// Pills for no tower, each tower and a new tower.
class TowerPicker final : public QWidget
{
    Q_OBJECT
public:
    TowerPicker(QList<Tower> towers, const QString& selected, std::function<void(const QString&)> onSelect,
        QWidget* parent = nullptr);
    void setSelected(const QString& value);
    // The pill that shows as selected: an unlisted tower counts as none.
    QString effectiveSelection() const;
    QAbstractButton* pill(const QString& value) const;

private:
    QList<Tower> m_towers;
    QString m_selected;
    QList<std::pair<QString, QAbstractButton*>> m_pills;
};

// A grid of brand tiles: one row of up to five, else two rows, the first the longer.
class DeviceTypePicker final : public QWidget
{
    Q_OBJECT
public:
    DeviceTypePicker(QStringList types, const QString& selected, bool compact,
        std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);
    void setSelected(const QString& type);
    int rowCount() const { return m_rows; }
    QAbstractButton* tile(const QString& type) const;
    QStringList types() const { return m_types; }

private:
    QStringList m_types;
    QList<QAbstractButton*> m_tiles;
    int m_rows = 1;
};

// How the chosen type is read and what sign-in it needs.
class DeviceTypeNote final : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceTypeNote(const QString& type, QWidget* parent = nullptr);
    void setType(const QString& type);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_type;
    QLabel* m_text;
    IconLabel* m_glyph;
};

// The type note's text in the current language.
QString deviceTypeNoteText(const QString& type, QStringView language);

// A small square button with a tooltip; busy shows a spinner; without a tap it does nothing.
class SheetActionButton final : public QAbstractButton
{
    Q_OBJECT
public:
    SheetActionButton(const QString& label, Icon icon, QColor color, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setOnTap(std::function<void()> onTap);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    bool m_busy = false;
    QWidget* m_spinner;
    std::function<void()> m_onTap;
};

} // namespace orvex
