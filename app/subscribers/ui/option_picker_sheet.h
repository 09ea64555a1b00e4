#pragma once

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace orvex {

class SelectedPlanHeader;
class ValueAnimation;

// The plan picker inside its sheet: a header with the count, the head with the marked plan that
// opens and folds the list (folded at first), the plans with the marked one ticked, then Cancel
// and Confirm (one third and two thirds of the width).
class ProfileChoiceList final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFold{240};

    ProfileChoiceList(QStringList options, const QString& current, const QString& title, const QString& subtitle,
        QWidget* parent = nullptr);

    QString chosen() const { return m_chosen; }
    bool isListOpen() const { return m_open; }
    // Marks `option` and folds the list, as a tap on its row does.
    void choose(const QString& option);
    void setListOpen(bool open);
    // The height the open list takes in a window `windowHeight` high: as tall as its rows, at
    // most 85 % of the window less 280, kept between 180 and half the window.
    int openListHeight(int windowHeight) const;
    SelectedPlanHeader* head() const { return m_head; }
    QScrollArea* optionList() const { return m_scroll; }

signals:
    void confirmed(const QString& option);
    void cancelled();

private:
    void rebuildRows();
    void placeList();

    QStringList m_options;
    QString m_chosen;
    bool m_open = false;
    SelectedPlanHeader* m_head = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    ValueAnimation* m_fold = nullptr;
};

// The head of the plan sheet: the marked plan in a tinted box, "Change" while the list is folded
// and "Done" while it is open, with an arrow that turns half a turn as it opens.
class SelectedPlanHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit SelectedPlanHeader(QWidget* parent = nullptr);

    void setName(const QString& name);
    void setOpen(bool open);
    QString name() const { return m_name; }
    QString actionText() const;
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    bool m_open = false;
    ValueAnimation* m_turn;
    ValueAnimation* m_tint;
};

// Picks one text in a bottom sheet laid out right to left in both languages; none when cancelled
// or dismissed.
QCoro::Task<std::optional<QString>> showOptionPickerSheet(
    QWidget* context, QString current, QStringList options, QString subtitle, QString title);

} // namespace orvex
