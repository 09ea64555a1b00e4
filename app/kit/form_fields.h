#pragma once

#include "app/kit/amount_input.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace orvex {

class ValueAnimation;

// Applies a TextInputFormatter to every user edit of a line edit, the way the formatters expect:
// with the value before and after the edit, caret included.
void installInputFormatter(QLineEdit* edit, std::shared_ptr<const TextInputFormatter> formatter);

// The look of the device editors' outlined fields, for the current palette.
struct FieldDecoration
{
    QString label;
    std::optional<Icon> icon;
    qreal labelSize = 12;
    qreal iconSize = 18;
    QColor muted; // label and icon
    QColor fill; // translucent fill
    qreal radius = 12;
    qreal labelGap = 4; // space around the floating label in the border
    qreal enabledBorderWidth = 0.7;
    QColor enabledBorder;
    qreal focusedBorderWidth = 0.9;
    QColor focusedBorder;
    qreal errorBorderWidth = 0.8;
    qreal focusedErrorBorderWidth = 0.9;
    QColor errorBorder;
    QString errorText;
};

FieldDecoration fieldDecoration(const QString& label, std::optional<Icon> icon);

// An outlined, filled text field drawn from a FieldDecoration: the label rests inside while the
// field is empty and unfocused and floats into the border otherwise; an error turns the border
// red and shows its text under the field.
class DecoratedTextField : public QWidget
{
    Q_OBJECT
public:
    explicit DecoratedTextField(const FieldDecoration& decoration, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString& text) { m_edit->setText(text); }
    void setHint(const QString& hint);
    void setErrorText(const QString& error);
    QString errorText() const { return m_decoration.errorText; }
    // The error's red border and label without a text of its own (the form says why elsewhere).
    void setMarked(bool marked);
    bool isMarked() const { return m_marked || !m_decoration.errorText.isEmpty(); }
    void setLabel(const QString& label);
    void setIcon(std::optional<Icon> icon);
    // A control at the end of the field (show/hide, clear, ...).
    void setTrailing(QWidget* trailing);
    void setTextSize(qreal size);

    bool isFocused() const { return m_focused; }
    bool isLabelFloating() const;
    // The border in effect now: colour and width by focus and error.
    QPen borderPen() const;

signals:
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    QRectF boxRect() const;

private:
    void refreshDecoration();
    void layoutBox();

    FieldDecoration m_decoration;
    QLineEdit* m_edit;
    QLabel* m_error;
    QPointer<QWidget> m_trailing;
    ValueAnimation* m_float;
    bool m_focused = false;
    bool m_marked = false;
    qreal m_textSize = 13;
};

// A password field with a show/hide switch; always typed left to right.
class PasswordField final : public DecoratedTextField
{
    Q_OBJECT
public:
    explicit PasswordField(const QString& label, QWidget* parent = nullptr);

    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
    bool isRevealed() const { return m_visible; }
    void setRevealed(bool visible);
    QAbstractButton* revealButton() const { return m_toggle; }

private:
    QAbstractButton* m_toggle;
    std::function<void(const QString&)> m_onChanged;
    bool m_visible = false;
};

} // namespace orvex
