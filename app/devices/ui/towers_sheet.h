#pragma once

#include "app/devices/device_records.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QAbstractButton;

namespace orvex {

class DeviceFormField;
class SheetActionButton;

using TowerRenameCallback = std::function<QCoro::Task<bool>(Tower, QString)>;
using TowerDeleteCallback = std::function<QCoro::Task<bool>(Tower)>;

// The towers of the device monitor, one row each with its name, a save and a delete button. A
// row is busy while its rename or delete runs; a successful delete closes the sheet. Whether any
// change went through is kept in `changed`, which the sheet answers however it is closed.
class TowersSheet final : public QWidget
{
    Q_OBJECT
public:
    TowersSheet(QList<Tower> towers, TowerRenameCallback rename, TowerDeleteCallback remove,
        std::shared_ptr<bool> changed, QWidget* parent = nullptr);

    bool changed() const { return *m_changed; }
    bool isBusy(const QString& towerId) const { return m_busy.contains(towerId); }
    // By value: the row's buttons, which hold the tower, are set again while it runs.
    void saveName(Tower tower);
    void deleteTower(Tower tower);

    DeviceFormField* nameField(const QString& towerId) const { return m_fields.value(towerId); }
    SheetActionButton* saveButton(const QString& towerId) const;
    SheetActionButton* deleteButton(const QString& towerId) const;
    QAbstractButton* cancelButton() const { return m_cancel; }

private:
    void refreshRow(const QString& towerId);

    QList<Tower> m_towers;
    TowerRenameCallback m_rename;
    TowerDeleteCallback m_remove;
    std::shared_ptr<bool> m_changed;
    QHash<QString, DeviceFormField*> m_fields;
    QSet<QString> m_busy;
    QAbstractButton* m_cancel;
};

// Shows the sheet; true when a rename or delete went through, whichever way it was closed.
QCoro::Task<bool> showTowersSheet(
    QWidget* context, QList<Tower> towers, TowerRenameCallback rename, TowerDeleteCallback remove);

} // namespace orvex
