#pragma once

#include "app/platform/file_selection.h"

#include <QImage>

namespace orvex {

// "CSV (*.csv);;All files (*)" for a dialog; all files when the list is empty.
QString dialogNameFilters(const QList<FileTypeFilter>& filters);

// The image scaled down (never up) to fit within the maximum size, keeping its shape.
QImage fitWithin(const QImage& image, int maxWidth, int maxHeight);

// The system's file dialogs through QFileDialog.
class DesktopFileSelection final : public FileSelection
{
public:
    QCoro::Task<PlatformResult<std::optional<PickedFile>>> pickFile(
        QString title, QList<FileTypeFilter> filters, bool readBytes) override;
    QCoro::Task<PlatformResult<std::optional<QString>>> saveFile(
        QString title, QString suggestedName, QList<FileTypeFilter> filters, QByteArray bytes) override;
    QCoro::Task<PlatformResult<std::optional<QString>>> pickImage(
        ImageSource source, ImagePickOptions options) override;
};

} // namespace orvex
