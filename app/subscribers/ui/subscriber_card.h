#pragma once

#include "app/kit/app_card.h"
#include "app/kit/guide_tour.h"
#include "app/kit/paint_cache.h"
#include "app/nano/nano_records.h"
#include "app/subscribers/subscriber_card_model.h"

#include <optional>

class QHBoxLayout;

namespace orvex {

class ElidedLabel;
class IconButton;
class SubscriberCardBadge;
class SubscriberStatusDot;
class ExpiryCountdownLabel;
class NanoReadingsNotifier;
class NanoSignalBadge;

// The expiry of a card: time and date on one line scaled to fit, in a box of the expiry colour.
class SubscriberExpiryBox final : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriberExpiryBox(QWidget* parent = nullptr);
    void setModel(const SubscriberCardModel& model);
    QColor toneColor() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int lineHeight() const;
    void paintBox(QPainter& p) const;

    SubscriberCardModel m_model;
    ExpiryCountdownLabel* m_countdown = nullptr;
    PaintCache m_cache;
};

// One PPPoE subscriber in the list: who, whether the line is up, the plan, the debt, the note and
// when the subscription ends. A tap on the card asks for the details, the settings button for
// the subscriber page.
class SubscriberCard final : public AppCard
{
    Q_OBJECT
public:
    explicit SubscriberCard(const Subscriber& subscriber, bool showNote = false,
        std::optional<QString> debtText = std::nullopt, QWidget* parent = nullptr);

    const Subscriber& subscriber() const { return m_subscriber; }
    const SubscriberCardModel& model() const { return m_model; }
    QWidget* optionsButton() const;
    // The first card of a list carries the tour's anchors ("subs.card", "subs.options", "subs.nano").
    void setFirst(bool first);
    bool isFirst() const { return m_first; }
    // Shows the live Nano tile for a target (none: the faded picture); without a notifier no tile.
    void bindNano(NanoReadingsNotifier* notifier, const std::optional<NanoTarget>& target);
    NanoSignalBadge* nanoBadge() const { return m_nano; }

signals:
    void tapped();
    void optionsRequested();
    void nanoTapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void applyLook();

    Subscriber m_subscriber;
    bool m_showNote;
    std::optional<QString> m_debtText;
    SubscriberCardModel m_model;
    IconButton* m_options = nullptr;
    bool m_pressed = false;
    bool m_first = false;
    GuideAnchor* m_cardAnchor = nullptr;
    GuideAnchor* m_optionsAnchor = nullptr;
    QHBoxLayout* m_top = nullptr;
    NanoSignalBadge* m_nano = nullptr;
    GuideAnchor* m_nanoAnchor = nullptr;
};

// The tour of the subscriber cards: the card, its options button, the Nano's signal and the list's
// sort button, each shown when the list has it.
GuideTour subscriberCardTour();

} // namespace orvex
