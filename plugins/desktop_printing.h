#pragma once

#include "app/platform/printing.h"

namespace orvex {

// Prints PDF documents through the system's print dialog (Qt Print Support), rendering each page
// with Qt PDF.
class DesktopPrinting final : public Printing
{
public:
    QCoro::Task<PlatformResult<bool>> printPdf(QByteArray pdf, QString documentName, PdfPageFormat format) override;
};

} // namespace orvex
