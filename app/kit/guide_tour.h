#pragma once

#include "app/kit/icons.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace orvex {

// One step of a guided tour: the anchor it lights up and the card shown beside it. Title and body
// are already in the language of the moment the tour started.
struct GuideStep
{
    QString key;
    Icon icon = Icon::info;
    QColor color;
    QString title;
    QString body;
    bool circular = false; // a circle around the anchor's centre instead of a rounded box
    qreal padding = 8;
};

// One tour of a screen. `id` is also the name under which the tour is remembered as seen.
struct GuideTour
{
    QString id;
    // Keys that must all be usable on the screen before the tour may start.
    QStringList anchorKeys;
    // Built when the tour starts, so that the texts follow the language of that moment.
    std::function<QList<GuideStep>(QWidget* context)> buildSteps;
    // A further precondition read from the application state; none: always.
    std::function<bool()> condition;
    // A tour that must have been seen before this one; empty: none.
    QString prerequisite;
};

// Marks one control of a screen as a tour target under a key. It lives as a child of the control,
// so the screen's layout stays as it is, and takes part in lookups only while enabled. Several
// anchors may share a key; the one registered or reconfigured last is found first.
class GuideAnchor final : public QObject
{
    Q_OBJECT
public:
    GuideAnchor(const QString& guideKey, QWidget* target, bool enabled = true);
    ~GuideAnchor() override;

    QString guideKey() const { return m_key; }
    bool isEnabled() const { return m_enabled; }
    QWidget* target() const { return m_target; }

    // A new configuration: the anchor leaves its old key and joins the end of the new key's list,
    // also when nothing changed.
    void reconfigure(const QString& guideKey, bool enabled);

    // The anchor that marks `target`, or nullptr.
    static GuideAnchor* of(const QWidget* target);

private:
    QString m_key;
    bool m_enabled;
    QPointer<QWidget> m_target;
};

// The anchors registered under `key`, oldest first (empty when the key is absent).
QList<GuideAnchor*> guideAnchorsFor(const QString& key);
// Keys with at least one registered anchor.
QStringList guideAnchorKeys();

// The page a widget belongs to: the page of its nearest navigator that holds it, else its window.
QWidget* guideRouteOf(const QWidget* widget);
// Whether `route` is on top: the top page of its navigator with no sheet or dialog over it, or, for
// a window without a navigator, no sheet or dialog over the window.
bool isGuideRouteCurrent(const QWidget* route);

// The control of a usable anchor with that key on that page, or nullptr: enabled, alive, laid out
// with a non-empty box, shown with its animations on, and on `route`. The newest anchor wins.
QWidget* findGuideAnchor(const QString& key, const QWidget* route);

} // namespace orvex
