#pragma once

#include "app/admin/admin_announcement.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <QSet>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvex {

class TextArea;

class AnnouncementEditorState;
class GradientButton;

// The sheet in which the staff tick managers by name: the search, the note on faded managers (who
// use none of the chosen systems) and one row each. "Done" closes it with the ticked ids as a
// QStringList; any other close gives nothing.
class AnnouncementRecipientsPicker final : public QWidget
{
    Q_OBJECT
public:
    AnnouncementRecipientsPicker(const QList<AnnouncementTarget>& managers, const QSet<QString>& pickedIds,
        const QStringList& systems, QWidget* parent = nullptr);

    const QSet<QString>& selected() const { return m_selected; }
    QLineEdit* searchField() const { return m_search; }
    // The rows shown, by manager id, in order.
    QStringList shownIds() const;
    void toggle(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();

    QList<AnnouncementTarget> m_managers;
    QSet<QString> m_pickedAtOpening;
    QStringList m_systems;
    QSet<QString> m_selected;
    QLineEdit* m_search;
    QLabel* m_count;
    QVBoxLayout* m_rows;
    QStringList m_shown;
};

// Opens the picker as a tall sheet; the ticked ids after "Done", none when it was dismissed.
QCoro::Task<std::optional<QSet<QString>>> pickAnnouncementRecipients(
    QWidget* context, QList<AnnouncementTarget> managers, QSet<QString> pickedIds, QStringList systems);

// The 24 emoji of the tool row, in order.
const QStringList& announcementEmoji();

// The page in which the staff write or change an announcement; pops with true after a save.
class AnnouncementEditor final : public PageFrame
{
    Q_OBJECT
public:
    // Takes the state (tests and the gallery give one of their own).
    AnnouncementEditor(AnnouncementEditorState* state, QWidget* parent = nullptr);

    AnnouncementEditorState& state() const { return *m_state; }
    QLineEdit* titleField() const { return m_title; }
    TextArea* messageField() const { return m_message; }
    GradientButton* mainButton() const { return m_main; }
    QLabel* reachPill() const { return m_reach; }

    // The steps of the page, as its controls run them.
    void wrapMessageSelection(const QString& prefix, const QString& suffix, const QString& placeholder);
    QCoro::Task<> insertLink();
    QCoro::Task<> insertEmoji();
    QCoro::Task<> pickRecipients();
    QCoro::Task<> chooseAudience(QString key);
    QCoro::Task<> pickStart();
    QCoro::Task<> pickEnd();
    QCoro::Task<> save(bool draft);

signals:
    // A save's answer has been shown.
    void saveFinished();

private:
    void rebuild();
    void refreshReach();
    void refreshCounter();
    void refreshPreview();
    QCoro::Task<std::optional<QDateTime>> pickDateTime(std::optional<QDateTime> initial);
    QWidget* systemsSection();
    QWidget* audienceSection();
    QWidget* typeChips();
    QWidget* timingSection();
    QWidget* optionsSection();
    QWidget* footer();

    AnnouncementEditorState* m_state;
    QLineEdit* m_title = nullptr;
    TextArea* m_message = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_reach = nullptr;
    GradientButton* m_main = nullptr;
    QVBoxLayout* m_systems = nullptr;
    QVBoxLayout* m_audience = nullptr;
    QVBoxLayout* m_types = nullptr;
    QVBoxLayout* m_timing = nullptr;
    QVBoxLayout* m_options = nullptr;
    QVBoxLayout* m_preview = nullptr;
    QVBoxLayout* m_footer = nullptr;
};

} // namespace orvex
