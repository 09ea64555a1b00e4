#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// One entry of a dialog's type list, e.g. {"CSV", {"*.csv"}}.
struct FileTypeFilter
{
    QString label;
    QStringList patterns;
};

struct PickedFile
{
    QString name; // the file's own name, without folders
    QString path; // where it lies
    QByteArray bytes; // its content, when asked for
};

enum class ImageSource { Camera, Gallery };

// A picked photo is scaled to fit within the maximum size and stored as JPEG of that quality.
struct ImagePickOptions
{
    int maxWidth = 1800;
    int maxHeight = 1800;
    int quality = 85; // 0..100
};

// The system's dialogs for choosing files. A cancelled dialog gives a success without a value.
class FileSelection : public Plugin
{
public:
    static constexpr const char* kPluginName = "file_selection";

    // Lets the user pick one existing file; with `readBytes` its content comes along.
    virtual QCoro::Task<PlatformResult<std::optional<PickedFile>>> pickFile(
        QString title, QList<FileTypeFilter> filters, bool readBytes)
        = 0;

    // Lets the user choose where to save `bytes` (proposing `suggestedName`) and writes them there;
    // gives the path written.
    virtual QCoro::Task<PlatformResult<std::optional<QString>>> saveFile(
        QString title, QString suggestedName, QList<FileTypeFilter> filters, QByteArray bytes)
        = 0;

    // Picks one photo and gives the path of a scaled JPEG copy. The desktop has no camera source.
    virtual QCoro::Task<PlatformResult<std::optional<QString>>> pickImage(ImageSource source, ImagePickOptions options)
        = 0;
};

} // namespace orvex
