#pragma once

// EarthLink's news: the announcements, pinned and newest first, twenty a page while scrolling, with
// the ones newer than the mark of the page's opening marked "New".

#include "app/earthlink/el_news.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace orvex {

class EarthlinkClient;

class NewsPage final : public PageFrame
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<std::shared_ptr<EarthlinkClient>()> client;
        ElNewsMarkStore mark;
        // The page raised the mark: the shell's count is stale.
        std::function<void()> markRaised;
    };

    explicit NewsPage(Hooks hooks, QWidget* parent = nullptr);

    QCoro::Task<> load(bool reset = false);
    const QList<ElAnnouncement>& items() const { return m_items; }
    qint64 seenBefore() const { return m_seenBefore; }
    bool loading() const { return m_loading; }
    bool reachedEnd() const { return m_reachedEnd; }
    QString error() const { return m_error; }
    std::optional<qint64> total() const { return m_total; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // How many loads went out (tests).
    int loads() const { return m_loads; }

private:
    void render();
    void maybeLoadMore();

    Hooks m_hooks;
    QString m_lang;
    QScrollArea* m_scroll;
    QList<ElAnnouncement> m_items;
    std::optional<qint64> m_total;
    qint64 m_seenBefore = 0;
    bool m_loading = false;
    bool m_reachedEnd = false;
    QString m_error;
    int m_loads = 0;
};

} // namespace orvex
