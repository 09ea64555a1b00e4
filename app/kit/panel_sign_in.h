#pragma once

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvex {

class ShadowCaster;
class ValueAnimation;

// The large gradient submit button of the EarthLink and SAS4 sign-in screens: the label with a
// forward arrow, or a white spinner while busy (when a tap does nothing).
class PanelSignInButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Brand { earthlink, sas4 };

    PanelSignInButton(Brand brand, const QString& label, QWidget* parent = nullptr);
    ~PanelSignInButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Shown beside the spinner while busy; empty (the default): the spinner alone.
    void setBusyText(const QString& text);
    QString busyText() const { return m_busyText; }
    QList<QColor> colors() const;

    QSize sizeHint() const override { return {320, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Brand m_brand;
    bool m_busy = false;
    QString m_busyText;
    QPointer<ShadowCaster> m_shadow;
    QVariantAnimation m_spin;
};

// Draws its widget moved by an offset and at an opacity, without touching the layout.
class MotionEffect final : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit MotionEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) { }

    void set(QPointF offset, qreal opacity);
    QPointF offset() const { return m_offset; }
    qreal opacity() const { return m_opacity; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QPointF m_offset;
    qreal m_opacity = 1;
};

// The entrance of a sign-in form: each wrapped part fades in and rises by 22 px, part i starting
// 0.18 i later, over one 900 ms run when the form is first shown (at once under reduced motion).
class StaggeredEntrance final : public QWidget
{
    Q_OBJECT
public:
    using Wrap = std::function<QWidget*(int index, QWidget* part)>;

    explicit StaggeredEntrance(const std::function<QWidget*(const Wrap& wrap)>& builder, QWidget* parent = nullptr);

    // Eased progress of part `index` at `t` (0..1) of the run.
    static qreal partProgress(int index, qreal t);
    qreal value() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();

    ValueAnimation* m_run;
    QList<std::pair<int, QPointer<QWidget>>> m_parts;
    bool m_started = false;
};

// Shakes its child sideways whenever the trigger takes a new value other than 0: three swings in
// 460 ms that fall from 9 px to nothing (never under reduced motion).
class ShakeOnChange final : public QWidget
{
    Q_OBJECT
public:
    explicit ShakeOnChange(QWidget* child, QWidget* parent = nullptr);

    void setTrigger(int trigger);
    // The sideways offset at `t` (0..1) of the shake.
    static qreal offsetAt(qreal t);
    qreal currentOffset() const;

private:
    QWidget* m_child;
    MotionEffect* m_effect;
    ValueAnimation* m_shake;
    int m_trigger = 0;
};

// The company field of the SAS4 sign-in: the chosen company (name and host), the manual-address
// mode, or the placeholder "Pick your company".
class Sas4CompanyField final : public QAbstractButton
{
    Q_OBJECT
public:
    struct Company
    {
        QString name;
        QString address;
    };

    explicit Sas4CompanyField(QWidget* parent = nullptr);

    void setState(std::optional<Company> company, bool manual, bool enabled);
    // The two lines the field shows now.
    QString titleLine() const;
    QString secondLine() const;
    bool isPlaceholder() const { return !m_company && !m_manual; }

    QSize sizeHint() const override { return {320, 11 + 19 + 15 + 11}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Company> m_company;
    bool m_manual = false;
};

} // namespace orvex
