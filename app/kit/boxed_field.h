#pragma once

#include "app/kit/icons.h"
#include "app/kit/text_area.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;

namespace orvex {

// The form field of the sign-up, setup, payment and settings forms: a small semi-bold label above
// a rounded box holding an icon, the text and an optional trailing control. Focus turns the border
// and the label accent; an error state turns the border red.
class BoxedTextField : public QWidget
{
    Q_OBJECT
public:
    // `lines` above 1 makes a multi-line field that shows up to that many lines.
    explicit BoxedTextField(
        const QString& label = {}, std::optional<Icon> icon = std::nullopt, int lines = 1, QWidget* parent = nullptr);

    // The single-line editor (nullptr for a multi-line field) and the multi-line one.
    QLineEdit* lineEdit() const { return m_line; }
    TextArea* textEdit() const { return m_area; }
    QWidget* editor() const;

    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setIcon(std::optional<Icon> icon);
    void setTrailing(QWidget* trailing);
    // Least height of the box.
    void setMinimumBoxHeight(int height);
    // A red border whatever the focus, for a field whose value is not accepted.
    void setErrorState(bool error);

    bool isFocused() const { return m_focused; }
    bool hasErrorState() const { return m_error; }
    QPen borderPen() const;
    QWidget* box() const { return m_box; }

signals:
    void textChanged(const QString& text);
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    QHBoxLayout* boxRow() const { return m_row; }
    virtual void refresh();

private:
    void paintBox();
    void alignEditor();

    QLabel* m_label;
    QWidget* m_box;
    QHBoxLayout* m_row;
    QLineEdit* m_line = nullptr;
    TextArea* m_area = nullptr;
    class BoxIcon* m_icon;
    std::optional<Icon> m_iconGlyph;
    QPointer<QWidget> m_trailing;
    int m_lines;
    bool m_focused = false;
    bool m_error = false;
};

// The labelled field of the sign-up, setup, settings and note forms.
class LabeledTextField final : public BoxedTextField
{
    Q_OBJECT
public:
    enum class Action { next, done };

    LabeledTextField(const QString& label, const QString& hint = {}, std::optional<Icon> icon = std::nullopt,
        int lines = 1, QWidget* parent = nullptr);

    void setObscured(bool obscured);
    // The keyboard action of a single-line field: move on, or submit.
    void setAction(Action action) { m_action = action; }
    void setInputHints(Qt::InputMethodHints hints);
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }

signals:
    void submitted(const QString& text);

private:
    Action m_action = Action::next;
    std::function<void(const QString&)> m_onChanged;
};

} // namespace orvex
