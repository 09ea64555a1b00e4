#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

struct SharedFile
{
    QByteArray bytes;
    QString fileName; // e.g. "debts_2026-12.pdf"
    QString mimeType; // e.g. "application/pdf"
};

// The system's share dialog. On the desktop, sharing saves a copy and opens it with the desktop's
// application for its type, from where the user sends it on.
class Sharing : public Plugin
{
public:
    static constexpr const char* kPluginName = "sharing";

    // The code of a failure after the copy was kept: nothing opened it to send it on. The error's
    // message is then the path of the copy.
    static constexpr QStringView kSavedNotOpened = u"saved_not_opened";

    // Gives the path of the copy that was shared.
    virtual QCoro::Task<PlatformResult<QString>> shareFile(SharedFile file, QString subject) = 0;
};

} // namespace orvex
