#pragma once

#include "app/kit/box_shadow.h"
#include "app/kit/icons.h"
#include "app/kit/ink_ripple.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>

#include <optional>

namespace orvex {

// The accent followed by its deeper shade, the default fill of the gradient buttons.
QList<QColor> accentGradientColors();

// The wide action button of the forms: a diagonal gradient that shows a spinner while its action
// runs. It does nothing while disabled or busy.
class GradientButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GradientButton(const QString& label = {}, QWidget* parent = nullptr);
    ~GradientButton() override;

    // None: the accent gradient of the palette.
    void setColors(std::optional<QList<QColor>> colors);
    void setIconGlyph(std::optional<Icon> icon);
    void setBusy(bool busy);
    // Shown beside the spinner while busy; empty (the default): the spinner alone.
    void setBusyText(const QString& text);
    QString busyText() const { return m_busyText; }
    void setButtonHeight(int height);

    bool isBusy() const { return m_busy; }
    // Enabled and not busy: only then does a tap do anything.
    bool isActive() const { return isEnabled() && !m_busy; }
    QList<QColor> effectiveColors() const;
    QList<BoxShadow> shadows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    std::optional<QList<QColor>> m_colors;
    std::optional<Icon> m_icon;
    bool m_busy = false;
    QString m_busyText;
    int m_height = 52;
    QPointer<ShadowCaster> m_caster;
    InkRipple* m_ripple;
    QVariantAnimation m_spin;
};

} // namespace orvex
