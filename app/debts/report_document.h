#pragma once

#include "app/debts/report_text.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPaintDevice;

namespace orvex {

// The one document of the debts reports: an A5 PDF with a title band, header lines, stat boxes, a
// table that flows over pages with its header repeated, totals, a note and a footer with the page
// count. Written with QPdfWriter in memory; Arabic is shaped by Qt's text layout.

// Who and what a report is for, taken when the report is asked for.
struct ReportHeaderInfo
{
    QString title;
    QString manager;
    QDateTime generatedAt;
    bool arabic = false;
};

// Cell alignments are not mirrored: centre-right stays at the right edge in both languages.
enum class ReportAlign { center, centerRight };

struct ReportColumn
{
    QString title;
    int flex = 1;
    ReportAlign align = ReportAlign::center;
};

struct ReportTextStyle
{
    qreal size = 8;
    QColor color;
    bool bold = false;
};

// A piece of report content: text pieces, columns, rows, filled boxes and dots. A description
// only; the renderer lays it out for the width it gets.
class ReportElement
{
public:
    struct Node;

    // One text piece as it stands (no normalisation, no split); no direction takes the document's.
    static ReportElement piece(const QString& text, const ReportTextStyle& style,
        std::optional<Qt::LayoutDirection> direction = std::nullopt, int maxLines = 0);
    // A text of either script or both, split into pieces (`splitReportRuns`) when it is laid out in
    // the document's direction.
    static ReportElement mixed(const QString& text, const ReportTextStyle& style,
        std::optional<Qt::LayoutDirection> direction = std::nullopt, int maxLines = 0);
    // Pieces one after another in a wrapping line in the document's direction, `gap` apart.
    static ReportElement flow(const QList<ReportElement>& pieces, qreal gap);
    static ReportElement column(const QList<ReportElement>& children, qreal spacing = 0);
    // Children in the document's direction, vertically centred. The child at `flexIndex` is laid
    // out in the width the others leave; with `fill` it takes all of it, pushing the children after
    // it to the end side.
    static ReportElement row(
        const QList<ReportElement>& children, qreal spacing = 0, int flexIndex = -1, bool fill = true);
    static ReportElement box(
        const ReportElement& child, const QColor& fill, qreal radius, qreal paddingAcross, qreal paddingDown);
    static ReportElement dot(qreal diameter, const QColor& color);
    static ReportElement space(qreal width, qreal height = 0);

    const Node& node() const { return *m_node; }

private:
    explicit ReportElement(std::shared_ptr<const Node> node) : m_node(std::move(node)) { }
    std::shared_ptr<const Node> m_node;
};

// Every text of a report: normalised, then one piece or runs of Arabic and Latin with their own
// directions (`splitReportRuns`, in the document's direction), set 0.28 x the font size apart.
ReportElement pdfText(const QString& text, const ReportTextStyle& style,
    std::optional<Qt::LayoutDirection> direction = std::nullopt, int maxLines = 0);

// The subscriber cell: the name (or the user name), and the user name under it when it differs.
ReportElement reportSubscriberCell(const QString& name, const QString& username);

struct ReportStat
{
    QString label;
    QString value;
    QColor color;
    QColor background;
    QString hint;
};

struct ReportTotal
{
    QString label;
    QString value;
    QColor color;
};

// What a report hands the document.
struct ReportPageSet
{
    QList<ReportColumn> columns;
    ReportHeaderInfo header;
    QString emptyText;
    QString note;
    QList<QList<ReportElement>> rows; // one element per column
    QString subtitle;
    QList<ReportStat> stats;
    QString title;
    QList<ReportTotal> totals;
};

// The report colours.
namespace reportcolors {
QColor dark();
QColor grey();
QColor red();
QColor lightRed();
QColor green();
QColor lightGreen();
QColor amber();
QColor lightAmber();
QColor blue();
QColor veryLightBlue();
QColor darkBlue();
QColor lightBlue();
} // namespace reportcolors

// The document's bytes, or the error that stopped it.
struct ReportPdf
{
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The report fonts, registered with the font database. Read once a run; a failure keeps nothing,
// so the next report tries again.
struct ReportFonts
{
    QString family;
};
inline constexpr const char* kReportRegularFontPath = ":/assets/fonts/NotoNaskhArabic-Regular.ttf";
inline constexpr const char* kReportBoldFontPath = ":/assets/fonts/NotoNaskhArabic-Bold.ttf";
std::optional<ReportFonts> loadReportFonts(QString* error = nullptr);
// The same from given files, for a check of the failure path.
std::optional<ReportFonts> loadReportFontsFrom(const QString& regularPath, const QString& boldPath, QString* error);

// Who writes the document: the reports' own writer (`app/debts/report_pdf_writer.h`), or Qt's,
// which takes over when a text needs a font the own writer cannot embed.
enum class ReportPdfEngine { own, qt };
// What a document holds once its bytes are made (the laid-out pages: tens of thousands of small
// objects), handed to `keep` when one is given instead of being freed before the bytes go back.
// It must be freed on the thread that made it, which its fonts belong to.
using ReportLeftovers = std::function<void(std::shared_ptr<const void>)>;
ReportPdf renderReportPdf(
    const ReportPageSet& pageSet, ReportPdfEngine engine = ReportPdfEngine::own, const ReportLeftovers& keep = {});

// Page breaking of the flow: which blocks go on which page. A block that does not fit moves to
// the next page (a space there is dropped); a block kept with the next one moves with it; a block
// taller than a page stands alone on one. Pages after the first have `laterHeight` free, the
// continuation header taking the rest.
struct ReportFlowBlock
{
    qreal height = 0;
    bool isSpace = false;
    bool keepWithNext = false;
};
QList<QList<int>> paginateReportBlocks(const QList<ReportFlowBlock>& blocks, qreal firstHeight, qreal laterHeight);

} // namespace orvex
