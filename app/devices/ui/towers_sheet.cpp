#include "app/devices/ui/towers_sheet.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/devices/ui/device_form_controls.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/form_fields.h"
#include "app/kit/icons.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QColor deleteRed()
{
    return appColors().light ? QColor(0xEF, 0x44, 0x44) : QColor(0xF8, 0x71, 0x71);
}

} // namespace

TowersSheet::TowersSheet(QList<Tower> towers, TowerRenameCallback rename, TowerDeleteCallback remove,
    std::shared_ptr<bool> changed, QWidget* parent)
    : QWidget(parent),
      m_towers(std::move(towers)),
      m_rename(std::move(rename)),
      m_remove(std::move(remove)),
      m_changed(std::move(changed))
{
    setObjectName(u"TowersSheet"_s);
    const QString lang = LanguageScope::current().code();
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    if (m_towers.isEmpty()) {
        QLabel* none = plainTextLabel(appText(lang, "no_tower"), 13, 600, c.secondaryText, this);
        none->setObjectName(u"noTower"_s);
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 18, 0, 18);
        column->addWidget(none);
    }
    for (const Tower& tower : std::as_const(m_towers)) {
        if (m_fields.contains(tower.id))
            continue;
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* field = new DeviceFormField(appText(lang, "tower_name"), Icon::cellTower, {}, false, this);
        field->setObjectName(u"tower:"_s + tower.id);
        field->setText(tower.name);
        m_fields.insert(tower.id, field);
        row->addWidget(field, 1);
        row->addSpacing(8);
        auto* save = new SheetActionButton(appText(lang, "save_device"), Icon::check, c.accent, this);
        save->setObjectName(u"save:"_s + tower.id);
        row->addWidget(save, 0, Qt::AlignTop);
        row->addSpacing(6);
        auto* remove = new SheetActionButton(appText(lang, "delete"), Icon::trash, deleteRed(), this);
        remove->setObjectName(u"delete:"_s + tower.id);
        row->addWidget(remove, 0, Qt::AlignTop);
        column->addLayout(row);
        refreshRow(tower.id);
    }
    column->addSpacing(10);
    auto* cancel = new QPushButton(appText(lang, "cancel"), this);
    cancel->setObjectName(u"towersCancel"_s);
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(*m_changed)); });
    m_cancel = cancel;
    column->addWidget(cancel, 0, Qt::AlignHCenter);
}

SheetActionButton* TowersSheet::saveButton(const QString& towerId) const
{
    return findChild<SheetActionButton*>(u"save:"_s + towerId);
}

SheetActionButton* TowersSheet::deleteButton(const QString& towerId) const
{
    return findChild<SheetActionButton*>(u"delete:"_s + towerId);
}

void TowersSheet::refreshRow(const QString& towerId)
{
    const bool busy = m_busy.contains(towerId);
    Tower tower;
    for (const Tower& t : std::as_const(m_towers))
        if (t.id == towerId)
            tower = t;
    if (DeviceFormField* field = m_fields.value(towerId))
        field->setEnabled(!busy);
    if (SheetActionButton* save = saveButton(towerId)) {
        save->setBusy(busy);
        save->setOnTap(busy ? std::function<void()>() : [this, tower] { saveName(tower); });
    }
    if (SheetActionButton* remove = deleteButton(towerId))
        remove->setOnTap(busy ? std::function<void()>() : [this, tower] { deleteTower(tower); });
}

void TowersSheet::saveName(Tower tower)
{
    DeviceFormField* field = m_fields.value(tower.id);
    const QString name = field ? field->text().trimmed() : QString();
    if (name.isEmpty() || m_busy.contains(tower.id) || !m_rename)
        return;
    m_busy.insert(tower.id);
    refreshRow(tower.id);
    auto renaming = m_rename(tower, name);
    detach([](QPointer<TowersSheet> self, QString id, QCoro::Task<bool> task) -> QCoro::Task<> {
        const bool done = co_await task;
        if (!self)
            co_return;
        self->m_busy.remove(id);
        *self->m_changed = *self->m_changed || done;
        self->refreshRow(id);
    }(QPointer<TowersSheet>(this), tower.id, std::move(renaming)));
}

void TowersSheet::deleteTower(Tower tower)
{
    if (m_busy.contains(tower.id) || !m_remove)
        return;
    m_busy.insert(tower.id);
    refreshRow(tower.id);
    auto deleting = m_remove(tower);
    detach([](QPointer<TowersSheet> self, QString id, QCoro::Task<bool> task) -> QCoro::Task<> {
        const bool done = co_await task;
        if (!self)
            co_return;
        self->m_busy.remove(id);
        *self->m_changed = *self->m_changed || done;
        self->refreshRow(id);
        if (done)
            closeRoute(self, QVariant(true));
    }(QPointer<TowersSheet>(this), tower.id, std::move(deleting)));
}

QCoro::Task<bool> showTowersSheet(
    QWidget* context, QList<Tower> towers, TowerRenameCallback rename, TowerDeleteCallback remove)
{
    const QString lang = LanguageScope::current().code();
    auto changed = std::make_shared<bool>(false);
    auto* section = new FormSection(appText(lang, "manage_towers"));
    section->setLayoutDirection(Qt::RightToLeft);
    section->body()->addWidget(
        new TowersSheet(std::move(towers), std::move(rename), std::move(remove), changed, section));
    section->body()->addStretch(1);
    auto showing = showModalBottomSheet(context, formSectionFrame(section));
    co_await showing;
    // The close button, a pull down and the back action count as the cancel button does: a rename
    // that went through is a change the tab must show.
    co_return *changed;
}

} // namespace orvex
