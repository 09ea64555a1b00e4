#include "app/debts/ui/pdf_preview_page.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/toast_center.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/printing.h"
#include "app/platform/sharing.h"

#include <QBuffer>
#include <QDir>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qreal kMaxPageWidth = 760;
constexpr int kPageGap = 16;

// Where a kept copy is, as the user finds it (under his home folder from "~" where that is the
// custom), left to right inside either language.
QString shownSavePath(const QString& path)
{
    QString shown = path;
#ifndef Q_OS_WIN
    const QString home = QDir::homePath();
    if (!home.isEmpty() && path.startsWith(home + u'/'))
        shown = u"~/"_s + path.mid(home.size() + 1);
#endif
    return leftToRightIsolated(QDir::toNativeSeparators(shown));
}
} // namespace

ReportPreviewPage::ReportPreviewPage(
    const QString& title, const QString& fileName, const QByteArray& bytes, QWidget* parent)
    : PageFrame(title, parent),
      m_fileName(fileName),
      m_bytes(bytes),
      m_buffer(new QBuffer(this)),
      m_document(new QPdfDocument(this)),
      m_view(new QPdfView),
      m_share(new IconButton(Icon::share, 22)),
      m_print(new IconButton(Icon::print, 22))
{
    setObjectName(u"ReportPreviewPage"_s);
    connect(this, &PageFrame::backRequested, this, [this] { closeRoute(this); });
    m_share->setObjectName(u"reportShare"_s);
    m_print->setObjectName(u"reportPrint"_s);
    m_share->setToolTip(pickByLanguage(u"مشاركة"_s, u"Share"_s));
    m_print->setToolTip(pickByLanguage(u"طباعة"_s, u"Print"_s));
    appBar()->setActions({m_share, m_print});
    connect(m_share, &QAbstractButton::clicked, this, [this] { detach(share()); });
    connect(m_print, &QAbstractButton::clicked, this, [this] { detach(print()); });

    m_buffer->setData(m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_document->load(m_buffer);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setPageSpacing(kPageGap);
    m_view->setDocumentMargins(QMargins(kPageGap, kPageGap, kPageGap, kPageGap));
    m_view->setFrameShape(QFrame::NoFrame);
    // The report's pages are set left to right whatever the language of the screen.
    m_view->setLayoutDirection(Qt::LeftToRight);
    connect(m_document, &QPdfDocument::statusChanged, this, [this] { fitPages(); });
    m_view->viewport()->installEventFilter(this);
    setBody(m_view);
    restyle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
    fitPages();
}

ReportPreviewPage::~ReportPreviewPage()
{
    // The view lets go of the document before the document and its buffer go.
    m_view->setDocument(nullptr);
    // The document, a child, says it closed while it goes, after this part is gone.
    disconnect(m_document, nullptr, this, nullptr);
}

void ReportPreviewPage::restyle()
{
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Dark, appColors().pageBackground);
    palette.setColor(QPalette::Window, appColors().pageBackground);
    palette.setColor(QPalette::Base, appColors().pageBackground);
    m_view->setPalette(palette);
    m_view->viewport()->setPalette(palette);
}

void ReportPreviewPage::fitPages()
{
    if (m_document->status() != QPdfDocument::Status::Ready || m_document->pageCount() == 0)
        return;
    // The vertical scroll bar may take its room from the viewport: never wider than it leaves.
    const qreal room = m_view->viewport()->width() - 2 * kPageGap - 1;
    const qreal pagePoints = m_document->pagePointSize(0).width();
    if (room <= 0 || pagePoints <= 0)
        return;
    // Fit to the width, but never wider than 760.
    const qreal dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const qreal pagePixelsAtOne = pagePoints / 72.0 * dpi;
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(qMin(room, kMaxPageWidth) / pagePixelsAtOne);
}

bool ReportPreviewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitPages();
    return PageFrame::eventFilter(watched, event);
}

QCoro::Task<> ReportPreviewPage::share()
{
    if (m_running)
        co_return;
    Sharing* sharing = pluginRegistry().find<Sharing>();
    if (!sharing) {
        showToast(translate("pdf_share_unavailable"), ToastType::error);
        co_return;
    }
    QPointer<ReportPreviewPage> guard(this);
    m_running = true;
    auto sharingFile = sharing->shareFile(SharedFile{m_bytes, m_fileName, u"application/pdf"_s}, appBar()->title());
    const PlatformResult<QString> result = co_await sharingFile;
    if (!guard)
        co_return;
    m_running = false;
    if (result.ok())
        co_return;
    if (result.error().code == Sharing::kSavedNotOpened) {
        // Kept, though nothing opened it: where it is matters more than what failed.
        showToast(translate("pdf_share_saved_only").replace(u"%s"_s, shownSavePath(result.error().message)),
            ToastType::warning);
        co_return;
    }
    showToast(translate("pdf_share_failed").replace(u"%s"_s, result.error().message), ToastType::error);
}

QCoro::Task<> ReportPreviewPage::print()
{
    if (m_running)
        co_return;
    Printing* printing = pluginRegistry().find<Printing>();
    if (!printing) {
        showToast(translate("pdf_print_unavailable"), ToastType::error);
        co_return;
    }
    QPointer<ReportPreviewPage> guard(this);
    m_running = true;
    // A4 is proposed; the report's own A5 pages are printed whatever the dialog chooses.
    auto printingFile = printing->printPdf(m_bytes, m_fileName, PdfPageFormat{});
    const PlatformResult<bool> result = co_await printingFile;
    if (!guard)
        co_return;
    m_running = false;
    if (!result.ok())
        showToast(translate("pdf_print_failed").replace(u"%s"_s, result.error().message), ToastType::error);
}

} // namespace orvex
