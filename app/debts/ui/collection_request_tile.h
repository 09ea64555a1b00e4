#pragma once

#include "app/base/texts.h"
#include "app/debts/collectors.h"
#include "app/kit/app_card.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace orvex {

// Lines of the tiles start at the reading direction's start, whatever their own text's direction.
void alignToStart(QWidget* tile, std::optional<Qt::LayoutDirection> direction = std::nullopt);

// The colour of a request's status chip and accents.
QColor collectionToneColor(CollectionTone tone);

// A small rounded chip: the text in a colour on a light tint of it.
class StatusChip final : public QWidget
{
    Q_OBJECT
public:
    StatusChip(const QString& text, std::function<QColor()> color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::function<QColor()> m_color;
};

// One collection request: who and what on the start side, the amount and its status on the end
// side, and an optional row of actions under them.
class CollectionRequestTile final : public AppCard
{
    Q_OBJECT
public:
    CollectionRequestTile(const CollectionRequest& request, bool showCollector, QWidget* actions = nullptr,
        const QString& language = languageCodeOf(), QWidget* parent = nullptr);
    const CollectionRequest& request() const { return m_request; }
    // The texts on the tile, top to bottom (tests read what a user reads).
    QStringList texts() const;
    QWidget* actions() const { return m_actions; }

protected:
    void changeEvent(QEvent* event) override;

private:
    CollectionRequest m_request;
    QWidget* m_actions;
};

// One collector of the manager: his name, sign-in name and phone, last sign-in, what he has
// waiting, and whether his account is active. A tap opens his editor.
class CollectorTile final : public AppCard
{
    Q_OBJECT
public:
    explicit CollectorTile(
        const Collector& collector, const QString& language = languageCodeOf(), QWidget* parent = nullptr);
    const Collector& collector() const { return m_collector; }
    QStringList texts() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Collector m_collector;
    bool m_pressed = false;
};

// The buttons of a request's row of actions: filled, outlined or plain text in one colour, an
// icon before the label.
class CollectionActionButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { filled, outlined, text };
    CollectionActionButton(
        const QString& label, Icon icon, std::function<QColor()> color, Look look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    std::function<QColor()> m_color;
    Look m_look;
};

// The empty state of the collectors' lists: a large muted icon over a centred text, standing 100
// points down in a scroll view (`topGap`), so that a pull still refreshes it.
QScrollArea* collectionsEmptyView(Icon icon, const QString& text, int topGap = 100, QWidget* below = nullptr);

// A vertical scroll list of widgets with the collectors' screens' margins.
QScrollArea* collectionsList(const QList<QWidget*>& rows);

} // namespace orvex
