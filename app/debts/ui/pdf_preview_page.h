#pragma once

#include "app/kit/page_frames.h"

#include <QByteArray>
#include <QPointer>

#include <QCoro/QCoroTask>

class QBuffer;
class QPdfDocument;
class QPdfView;

namespace orvex {

class IconButton;

// A report's PDF shown page under page, at most 760 wide, with Share (the platform's share sheet,
// the file named as given) and Print (the platform's print dialog; the report's own A5 pages
// are printed as they are).
class ReportPreviewPage final : public PageFrame
{
    Q_OBJECT
public:
    ReportPreviewPage(
        const QString& title, const QString& fileName, const QByteArray& bytes, QWidget* parent = nullptr);
    ~ReportPreviewPage() override;

    QString fileName() const { return m_fileName; }
    const QByteArray& bytes() const { return m_bytes; }
    QPdfDocument* document() const { return m_document; }
    QPdfView* view() const { return m_view; }
    IconButton* shareButton() const { return m_share; }
    IconButton* printButton() const { return m_print; }

    QCoro::Task<> share();
    QCoro::Task<> print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitPages();
    void restyle();

    QString m_fileName;
    QByteArray m_bytes;
    QBuffer* m_buffer;
    QPdfDocument* m_document;
    QPdfView* m_view;
    IconButton* m_share;
    IconButton* m_print;
    bool m_running = false;
};

} // namespace orvex
