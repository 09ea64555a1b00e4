#pragma once

#include "app/kit/toast_center.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orvex::test {

// Every toast shown while the log lives. A toast leaves the screen after a few seconds, so a check
// that polls the one on screen can miss it on a loaded machine; the log cannot.
class ToastLog final : public QObject
{
public:
    struct Entry
    {
        QString text;
        ToastType type = ToastType::success;
    };

    ToastLog()
    {
        connect(&ToastCenter::instance(), &ToastCenter::toastShown, this, [this](ToastView* view) {
            m_entries.append({view->text(), view->type()});
        });
    }

    const QList<Entry>& entries() const { return m_entries; }
    QString lastText() const { return m_entries.isEmpty() ? QString() : m_entries.last().text; }
    bool has(const QString& text) const
    {
        for (const Entry& entry : m_entries)
            if (entry.text == text)
                return true;
        return false;
    }
    bool has(const QString& text, ToastType type) const
    {
        for (const Entry& entry : m_entries)
            if (entry.text == text && entry.type == type)
                return true;
        return false;
    }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};

} // namespace orvex::test
