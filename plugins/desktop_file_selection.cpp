/*
 * Implements picking and saving files and picking images on top of Qt's file dialog. Each
 * operation is a coroutine that awaits runFileDialog() and then does its file work on the chosen
 * path. A cancelled dialog is a success holding no value, while failures are kept for files that
 * cannot be read or written and for the camera, which is unavailable here.
 */
#include "plugins/desktop_file_selection.h"

#include "plugins/dialog_runner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <QPointer>

namespace orvex {

QString dialogNameFilters(const QList<FileTypeFilter>& filters)
{
    QStringList parts;
    // A label "Images" with *.png and *.jpg yields "Images (*.png *.jpg);;All files (*)".
    for (const FileTypeFilter& f : filters)
        parts.append(f.label + u" (" + f.patterns.join(u' ') + u')');
    parts.append(QStringLiteral("All files (*)"));
    return parts.join(u";;");
}

QImage fitWithin(const QImage& image, int maxWidth, int maxHeight)
{
    // Small images are not enlarged, and a null image passes through as it is. For limits of 1600
    // x 1600, a 4000 x 3000 picture becomes 1600 x 1200.
    if (image.width() <= maxWidth && image.height() <= maxHeight)
        return image;
    return image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

namespace {

// Runs a file dialog without blocking and gives the chosen path, or none when cancelled.
QCoro::Task<std::optional<QString>> runFileDialog(
    QString title, QString nameFilters, QFileDialog::AcceptMode mode, QString suggestedPath)
{
    // The active window is the parent and may delete the dialog while the coroutine is suspended;
    // the QPointer then turns null and the result counts as cancelled.
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilters);
    if (!suggestedPath.isEmpty())
        dialog->selectFile(suggestedPath);
    const int result = co_await runDialog(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the selected files can still be read below.
    dialog->deleteLater();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

} // namespace

QCoro::Task<PlatformResult<std::optional<PickedFile>>> DesktopFileSelection::pickFile(
    QString title, QList<FileTypeFilter> filters, bool readBytes)
{
    using Result = PlatformResult<std::optional<PickedFile>>;
    const auto path = co_await runFileDialog(title, dialogNameFilters(filters), QFileDialog::AcceptOpen, {});
    if (!path)
        co_return Result::success(std::nullopt);
    PickedFile file{QFileInfo(*path).fileName(), *path, {}};
    // With readBytes false the file is not opened, and the caller gets just its name and path.
    if (readBytes) {
        QFile in(*path);
        if (!in.open(QIODevice::ReadOnly))
            co_return Result::failure({QStringLiteral("failed"), u"Cannot read " + *path});
        file.bytes = in.readAll();
    }
    co_return Result::success(std::move(file));
}

QCoro::Task<PlatformResult<std::optional<QString>>> DesktopFileSelection::saveFile(
    QString title, QString suggestedName, QList<FileTypeFilter> filters, QByteArray bytes)
{
    using Result = PlatformResult<std::optional<QString>>;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Any folder in the suggestion is dropped: "a/b/report.pdf" is offered as report.pdf in the
    // documents folder.
    const QString suggested = QDir(documents).filePath(QFileInfo(suggestedName).fileName());
    const auto path = co_await runFileDialog(title, dialogNameFilters(filters), QFileDialog::AcceptSave, suggested);
    if (!path)
        co_return Result::success(std::nullopt);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed or
    // short write leaves an existing file untouched.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        co_return Result::failure({QStringLiteral("failed"), u"Cannot write " + *path});
    co_return Result::success(*path);
}

QCoro::Task<PlatformResult<std::optional<QString>>> DesktopFileSelection::pickImage(
    ImageSource source, ImagePickOptions options)
{
    using Result = PlatformResult<std::optional<QString>>;
    if (source == ImageSource::Camera)
        co_return Result::failure(PlatformError::unavailable());
    const QString filter = QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)");
    const auto path = co_await runFileDialog(QString(), filter, QFileDialog::AcceptOpen, {});
    if (!path)
        co_return Result::success(std::nullopt);

    QImageReader reader(*path);
    // Applies the orientation stored in the picture while reading, so the size limits below act on
    // the upright image. The JPEG written later then holds the pixels already turned.
    reader.setAutoTransform(true);
    const QImage image = fitWithin(reader.read(), options.maxWidth, options.maxHeight);
    // An unreadable file comes out of fitWithin() still null, so one check after scaling is
    // enough.
    if (image.isNull())
        co_return Result::failure({QStringLiteral("failed"), u"Cannot read the image " + *path});
    QTemporaryFile out(QDir::temp().filePath(QStringLiteral("orvex_photo_XXXXXX.jpg")));
    // The caller receives only the path, so the file has to outlive `out`. Nothing here deletes it
    // later.
    out.setAutoRemove(false);
    if (!out.open() || !image.save(&out, "JPEG", options.quality))
        co_return Result::failure({QStringLiteral("failed"), QStringLiteral("Cannot store the picked image")});
    co_return Result::success(out.fileName());
}

} // namespace orvex
