#pragma once

#include "app/admin/admin_announcement.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

class ValueAnimation;

// The label and colour of a status: live green, scheduled the accent, paused amber, ended grey.
struct AnnouncementStatusLook
{
    QString label;
    QColor color;
};
AnnouncementStatusLook announcementStatusLook(const QString& status);
QString audienceLabel(const QString& audience);
// "Orvex" violet, "Earthlink" blue, "SAS4" orange.
QString systemLabel(const QString& system);
QColor systemColour(const QString& system);
Icon systemIcon(const QString& system);
QString announcementTypeLabel(const QString& type);
QColor announcementTypeColour(const QString& type);
QString endPresetLabel(int preset);
// The push state under a card's counters: "No push", "Sent" (with " ×n" from two on) or "At start".
QString announcementPushLabel(const AdminAnnouncementItem& item);
// The audience chip of a card: a single picked manager's name, else "n managers"; the audience's
// label for the other audiences.
QString audienceChipText(const AdminAnnouncementItem& item);

// The one chip of the centre and the editor: label, optional count and icon, filled with a light
// tint of its colour and framed in it when selected; its change of look takes 200 ms.
class AnnouncementCenterTile final : public QAbstractButton
{
    Q_OBJECT
public:
    AnnouncementCenterTile(const QString& label, std::optional<qint64> count, std::optional<Icon> icon, bool selected,
        QColor colour, QWidget* parent = nullptr);
    ~AnnouncementCenterTile() override;

    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString chipText() const;

    std::optional<qint64> m_count;
    std::optional<Icon> m_icon;
    bool m_selected;
    QColor m_colour;
    ValueAnimation* m_look;
};

// An announcement as managers see it, for the staff's screens: the banner card, with at most
// `maxLines` lines of the message; a dismissible one shows the control, which does nothing.
QWidget* makeAnnouncementPreview(const Announcement& announcement, std::optional<int> maxLines);

} // namespace orvex
