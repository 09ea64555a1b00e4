#pragma once

#include "app/platform/sharing.h"

#include <QUrl>

#include <functional>

namespace orvex {

// The name a shared file is saved under: only the last path component of `requested`, so that a
// name cannot point outside the share folder; "shared" when nothing usable is left.
QString safeShareFileName(const QString& requested);

// Shares by saving a copy in a folder of the user's documents and opening it with the desktop's
// application for its type.
class DesktopSharing final : public Sharing
{
public:
    using Opener = std::function<bool(const QUrl&)>;
    // Empty `folder`: "Orvex Pro" in the documents folder. `opener` replaces QDesktopServices (tests).
    explicit DesktopSharing(QString folder = {}, Opener opener = {});

    QCoro::Task<PlatformResult<QString>> shareFile(SharedFile file, QString subject) override;

private:
    QString m_folder;
    Opener m_opener;
};

} // namespace orvex
