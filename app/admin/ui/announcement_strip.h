#pragma once

#include "app/admin/announcement.h"
#include "app/kit/icons.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace orvex {

class AppController;
class AnnouncementFeed;

// The colour and icon of an announcement's type: warning amber, success green, urgent red, any
// other the palette's accent.
struct AnnouncementStyle
{
    QColor color;
    Icon icon;
};
AnnouncementStyle announcementStyle(const QString& type);

// One announcement: the tinted frame, its icon, the title line (with a pin when pinned), the
// message as rich text and, when it may be dismissed, a close button at the end.
class AnnouncementCard final : public QWidget
{
    Q_OBJECT
public:
    AnnouncementCard(const Announcement& announcement, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const Announcement& announcement() const { return m_announcement; }
    // nullptr when the announcement cannot be dismissed.
    QAbstractButton* dismissButton() const { return m_dismiss; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* titleLabel() const { return m_title; }
    // Opens a link of the message when it is http or https with a host; false otherwise.
    static bool openLink(const QString& address);

    // Where the icon box is drawn: at the start of the line.
    QRect iconBox() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void applyMargins();

    Announcement m_announcement;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_pin = nullptr;
    QAbstractButton* m_dismiss = nullptr;
};

// The announcements of one system ("orvex", "earthlink", "sas4") as a column of cards on its
// dashboard. Collectors see none; without cards the strip takes no space and adds no gap.
class AnnouncementBanner final : public QWidget
{
    Q_OBJECT
public:
    AnnouncementBanner(AppController& controller, QString systemKey, int bottomGap, QWidget* parent = nullptr);

    // The cards shown, in order; each named "ann-<id>-<version>".
    QList<AnnouncementCard*> cards() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    QPointer<AppController> m_controller;
    QPointer<AnnouncementFeed> m_feed;
    // The system's announcements as the last rebuild read them.
    QList<Announcement> m_shownItems;
    QString m_systemKey;
    int m_bottomGap;
    QVBoxLayout* m_column;
    QList<QPointer<AnnouncementCard>> m_cards;
    bool m_refreshed = false;
};

} // namespace orvex
