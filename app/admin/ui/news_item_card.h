#pragma once

#include "app/kit/page_frames.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace orvex {

// One news item of the EarthLink panel, as its news screen reads it (texts already plain).
struct ElNewsItem
{
    qint64 id = 0;
    QString title;
    QString body;
    QString shortDate; // "yyyy/MM/dd"
    QString longDate; // "yyyy/MM/dd  h:mm a"
    bool pinned = false;
    QString image;
    QString link;
    QString linkTitle;
};

// Opens a news link with the platform's URL launcher (http or https with a host only); an error
// toast when that fails while `context` is still shown.
QCoro::Task<> openNewsLink(QWidget* context, QString address);

// A news item in the list: the pin or megaphone disc, the title and date, the "New" or "Pinned"
// chip, up to eight lines of the body and the link button; a tap elsewhere opens its page.
class NewsItemCard final : public QWidget
{
    Q_OBJECT
public:
    NewsItemCard(const ElNewsItem& item, bool isNew, QWidget* parent = nullptr);
    const ElNewsItem& item() const { return m_item; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ElNewsItem m_item;
};

// The page of one news item: the whole title and body (selectable), the long date, the picture
// when its address is a web one, and the link button.
class NewsItemPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit NewsItemPage(const ElNewsItem& item, QWidget* parent = nullptr);
    const ElNewsItem& item() const { return m_item; }

private:
    ElNewsItem m_item;
};

} // namespace orvex
