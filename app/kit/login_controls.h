#pragma once

#include "app/kit/box_shadow.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvex {

class ScrambleLine;
class ValueAnimation;

// The sign-in screen's input: a caption over a rounded box that lights up in the accent while it
// has the focus. The caption is a terminal line that keeps switching between its Arabic and its
// English wording, grey, in the accent while focused.
class LoginInputField final : public QWidget
{
    Q_OBJECT
public:
    LoginInputField(const QString& captionArabic, const QString& captionEnglish, Icon icon, QWidget* parent = nullptr);
    ~LoginInputField() override;

    QLineEdit* lineEdit() const { return m_edit; }
    void setHint(const QString& hint) { m_edit->setPlaceholderText(hint); }
    void setObscured(bool obscured);
    void setTrailing(QWidget* trailing);
    // Where the focus goes on the keyboard action when no submit callback is given.
    void setNextFocus(QWidget* next) { m_next = next; }
    void setOnSubmit(std::function<void(const QString&)> onSubmit) { m_onSubmit = std::move(onSubmit); }

    bool isFocused() const { return m_focused; }
    ScrambleLine* caption() const { return m_caption; }
    // 0 unfocused .. 1 focused, animated over 220 ms.
    qreal focusLevel() const;
    QList<BoxShadow> shadows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void submit();
    void refresh();
    void applyDirection();
    void applyTextFont();
    QRectF boxRect() const;

    ScrambleLine* m_caption;
    QLineEdit* m_edit;
    QWidget* m_box;
    QPointer<QWidget> m_trailing;
    QPointer<QWidget> m_next;
    QPointer<ShadowCaster> m_caster;
    std::function<void(const QString&)> m_onSubmit;
    Icon m_icon;
    bool m_focused = false;
    ValueAnimation* m_focus;
};

// The sign-in screen's submit button: a gradient with a glow while it can be pressed, a spinner
// while busy.
class LoginSubmitButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LoginSubmitButton(const QString& label = {}, QWidget* parent = nullptr);
    ~LoginSubmitButton() override;

    // None: the button looks disabled and does not react.
    void setOnPress(std::function<void()> onPress);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isActive() const { return bool(m_onPress) && !m_busy; }
    bool isPressedDown() const { return m_pressed; }
    qreal scale() const;
    // 1 fully active .. 0 inactive look, and 1 spinner .. 0 label while cross-fading.
    qreal activeLevel() const;
    qreal busyLevel() const;
    QList<BoxShadow> shadows() const;

    QSize sizeHint() const override { return {240, 52}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh(bool animate);

    std::function<void()> m_onPress;
    bool m_busy = false;
    bool m_pressed = false;
    ValueAnimation* m_active;
    ValueAnimation* m_content;
    ValueAnimation* m_scale;
    QVariantAnimation m_spin;
    QPointer<ShadowCaster> m_caster;
};

} // namespace orvex
