#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

// A page format in PostScript points; the default is A4 with 2 cm margins.
struct PdfPageFormat
{
    double widthPt = 595.28;
    double heightPt = 841.89;
    double marginPt = 56.69;
};

// Printing and print preview of PDF documents.
class Printing : public Plugin
{
public:
    static constexpr const char* kPluginName = "printing";

    // Opens the print dialog for the document and prints its pages as they are; the dialog may
    // change the format. Gives true when printed, false when the user cancelled.
    virtual QCoro::Task<PlatformResult<bool>> printPdf(QByteArray pdf, QString documentName, PdfPageFormat format) = 0;
};

} // namespace orvex
