#pragma once

#include "app/sas4/s4_directory.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orvex {

struct Sas4CompanyChoice
{
    std::optional<Sas4Company> company;
    // "Another address (manual)".
    bool manual = false;
};

// The sheet in which a company is picked: a search over names, hosts and codes, the companies in
// the directory's order with the chosen one marked, and always the manual address last.
class Sas4CompanyPickerSheet final : public QWidget
{
    Q_OBJECT
public:
    Sas4CompanyPickerSheet(
        QList<Sas4Company> companies, std::optional<Sas4Company> selected, QWidget* parent = nullptr);

    void setQuery(const QString& query);
    // The rows shown now: the companies' codes, then "manual".
    QStringList rowKeys() const;
    QLineEdit* searchField() const { return m_search; }

private:
    void rebuild();

    QList<Sas4Company> m_companies;
    std::optional<Sas4Company> m_selected;
    QLineEdit* m_search;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QStringList m_keys;
};

// Opens the sheet over `context`; nothing chosen when it is dismissed.
QCoro::Task<Sas4CompanyChoice> pickSas4Company(
    QWidget* context, QList<Sas4Company> companies, std::optional<Sas4Company> selected);

} // namespace orvex
