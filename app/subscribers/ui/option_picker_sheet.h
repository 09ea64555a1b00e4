#pragma once

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// The list inside the option picker: a header with the count, the chosen option's row that opens
// and closes the list, the options with the chosen one marked, then Cancel and Confirm.
class ProfileChoiceList final : public QWidget
{
    Q_OBJECT
public:
    ProfileChoiceList(QStringList options, const QString& current, const QString& title, const QString& subtitle,
        QWidget* parent = nullptr);

    QString chosen() const { return m_chosen; }
    bool isListOpen() const { return m_open; }
    void choose(const QString& option);
    void setListOpen(bool open);

signals:
    void confirmed(const QString& option);
    void cancelled();

private:
    void rebuildRows();

    QStringList m_options;
    QString m_chosen;
    bool m_open = true;
    QWidget* m_list = nullptr;
    QWidget* m_chosenRow = nullptr;
};

// Picks one text in a bottom sheet laid out right to left in both languages; none when cancelled
// or dismissed.
QCoro::Task<std::optional<QString>> showOptionPickerSheet(
    QWidget* context, QString current, QStringList options, QString subtitle, QString title);

} // namespace orvex
