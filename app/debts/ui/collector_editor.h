#pragma once

#include "app/debts/collectors.h"
#include "app/kit/page_frames.h"

#include <QMap>
#include <QPointer>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLineEdit;

namespace orvex {

class AppController;
class GradientButton;

// Edits one collector: name, phone, a new password, whether his account is active and his rights
// in their groups. Nothing is sent before save; a save that went through closes the editor with
// true, a refused one keeps what was typed and says why.
class CollectorEditorScreen final : public PageFrame
{
    Q_OBJECT
public:
    CollectorEditorScreen(AppController* controller, const Collector& collector, QWidget* parent = nullptr);

    QCoro::Task<> save();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* passwordField() const { return m_password; }
    QAbstractButton* activeSwitch() const { return m_active; }
    QAbstractButton* permissionSwitch(const QString& key) const { return m_switches.value(key); }
    GradientButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }
    // What save would send now.
    CollectorEdit edit() const;

    // The language the screen shows (the one it was opened in).
    const QString& language() const { return m_language; }

signals:
    void saveFinished(bool saved);

private:
    QPointer<AppController> m_controller;
    // The language the screen was opened in; replies that come later keep to it.
    QString m_language;
    Collector m_collector;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_password = nullptr;
    QAbstractButton* m_active = nullptr;
    QMap<QString, QAbstractButton*> m_switches;
    GradientButton* m_save = nullptr;
    bool m_saving = false;
};

} // namespace orvex
