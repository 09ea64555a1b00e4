#pragma once

#include "app/kit/icon_button.h"
#include "app/kit/icons.h"
#include "app/subscribers/ppp_list_options.h"
#include "app/subscribers/subscriber_list.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;

namespace orvex {

class AppSwitch;

// One entry of the views row: key, label key, icon and the colour of its meaning.
struct SubscriberViewOption
{
    QString view;
    const char* labelKey;
    Icon icon;
    enum class Tone { accent, green, grey, amber, red } tone;
    QColor color() const;
};

// The eight views of the row, in order.
const QList<SubscriberViewOption>& subscriberViewOptions();
// The entry of a key; "total_active" has one of its own, any other key the first.
SubscriberViewOption viewOptionFor(const QString& view);

Icon searchFieldIcon(SearchField field);
const char* searchFieldLabelKey(SearchField field);

// The sort and filter button: accent with a dot while any option is away from its default.
class ListTuneButton final : public IconButton
{
    Q_OBJECT
public:
    explicit ListTuneButton(QWidget* parent = nullptr);
    void setOptions(const PppListViewOptions& options);
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
};

// The face of the search-field menu: the chosen field's icon and a drop-down arrow; a click opens
// the five fields with the chosen one checked.
class SearchFieldMenu final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SearchFieldMenu(QWidget* parent = nullptr);
    void setField(SearchField field);
    SearchField field() const { return m_field; }
    QSize sizeHint() const override { return {52, 40}; }

signals:
    void fieldSelected(SearchField field);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    SearchField m_field = SearchField::all;
};

// A chip with an icon and a label, tinted and outlined in its colour while selected.
class ListChip final : public QAbstractButton
{
    Q_OBJECT
public:
    ListChip(std::optional<Icon> icon, const QString& text, QColor color, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setColor(QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<Icon> m_icon;
    QColor m_color;
    bool m_selected = false;
    bool m_hover = false;
};

// An exclusive choice of the sort sheet: icon and title side by side, tinted while selected.
class PppSortTile final : public QAbstractButton
{
    Q_OBJECT
public:
    PppSortTile(const QString& title, Icon icon, QColor accent, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {140, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_accent;
    bool m_selected = false;
};

// An on/off option of the sort sheet: a tinted icon box, title over subtitle, a switch. A tap
// anywhere on the row reports the opposite of the value.
class PppSortSwitch final : public QWidget
{
    Q_OBJECT
public:
    PppSortSwitch(Icon icon, QColor accent, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }

signals:
    void changed(bool value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppSwitch* m_switch;
    bool m_value = false;
};

// The sort and filter sheet's content: edits a working copy and gives it back only on apply.
class PppSortSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit PppSortSheet(const PppListViewOptions& options, QWidget* parent = nullptr);
    const PppListViewOptions& working() const { return m_working; }

    void tapOrder(PppListViewOptions::ExpSort order);
    void reset();

    PppSortTile* ascTile() const { return m_asc; }
    PppSortTile* descTile() const { return m_desc; }
    PppSortSwitch* hideFreeSwitch() const { return m_hideFree; }
    PppSortSwitch* profileSwitch() const { return m_byProfile; }
    PppSortSwitch* notesSwitch() const { return m_notes; }
    QAbstractButton* resetButton() const { return m_reset; }
    QAbstractButton* applyButton() const { return m_apply; }
    QAbstractButton* cancelButton() const { return m_cancel; }

signals:
    void applied(const orvex::PppListViewOptions& options);
    void cancelled();

private:
    void setWorking(const PppListViewOptions& options);

    PppListViewOptions m_working;
    PppSortTile* m_asc;
    PppSortTile* m_desc;
    PppSortSwitch* m_hideFree;
    PppSortSwitch* m_byProfile;
    PppSortSwitch* m_notes;
    QAbstractButton* m_reset;
    QAbstractButton* m_apply;
    QAbstractButton* m_cancel;
};

// Shows the sheet over `context`; the chosen options, or none when it was dismissed or cancelled.
QCoro::Task<std::optional<PppListViewOptions>> showPppSortSheet(QWidget* context, PppListViewOptions options);

} // namespace orvex

Q_DECLARE_METATYPE(orvex::PppListViewOptions)
