/*
 * Prints a PDF held in memory: it loads the document, shows the print dialog, then renders each
 * page to an image and paints it on the printer. The work is one coroutine that waits twice, for
 * the document to load and for the dialog's answer. A cancelled dialog is a success carrying
 * false, while an unreadable document or a printer that does not start is a failure.
 */
#include "plugins/desktop_printing.h"

#include "plugins/dialog_runner.h"

#include <QApplication>
#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <QCoro/QCoroSignal>

namespace orvex {

QCoro::Task<PlatformResult<bool>> DesktopPrinting::printPdf(QByteArray pdf, QString documentName, PdfPageFormat format)
{
    // The buffer reads from pdf without copying it and is declared before the document, so it
    // outlives the document that reads from it.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // The status is tested again after each change, so the loop ends only once loading has ended,
    // well or badly.
    while (document.status() == QPdfDocument::Status::Loading)
        co_await qCoro(&document, &QPdfDocument::statusChanged);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0)
        co_return PlatformResult<bool>::failure(
            {QStringLiteral("failed"), QStringLiteral("the document cannot be read")});

    // The dialog refers to the printer until it is gone, which may be after this function returns.
    auto printerOwner = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *printerOwner;
    printer.setDocName(documentName);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(format.widthPt, format.heightPt), QPageSize::Point), QPageLayout::Portrait,
            QMarginsF(format.marginPt, format.marginPt, format.marginPt, format.marginPt), QPageLayout::Point));
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, QApplication::activeWindow());
    dialog->setWindowTitle(documentName);
    // The lambda does nothing; its captured pointer keeps the printer alive until the dialog is
    // destroyed and the connection goes.
    QObject::connect(dialog, &QObject::destroyed, [printerOwner] {});
    const int result = co_await runDialog(dialog);
    // Null if the dialog was destroyed during the wait, for example together with its parent
    // window.
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return PlatformResult<bool>::success(false);

    // The document's pages already carry their margins: each fills the paper, keeping its shape.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        co_return PlatformResult<bool>::failure({QStringLiteral("failed"), QStringLiteral("the printer cannot start")});
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    for (int page = 0; page < document.pageCount(); ++page) {
        // begin() has already opened the first page.
        if (page > 0)
            printer.newPage();
        const QSizeF pagePt = document.pagePointSize(page);
        // The tighter side decides: a page of 595 x 842 pt on paper of 2550 x 3300 pixels is
        // scaled by 3300 / 842, to about 2332 x 3300, and placed at the top left.
        const QSizeF target = pagePt.scaled(paper.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(page, target.toSize());
        painter.drawImage(QRectF(paper.topLeft(), target), image);
    }
    painter.end();
    co_return PlatformResult<bool>::success(true);
}

} // namespace orvex
