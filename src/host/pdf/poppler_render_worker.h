#pragma once

#include "services/platform/pdf_tile.h"

#include <QImage>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

// The thread that draws a document's pieces, one at a time, from a queue that each new request
// replaces. A piece being drawn that the new request no longer wants is abandoned half-way, so
// a jump through a long document or a zoom does not wait for pieces nobody sees any more. Only
// this thread uses the Poppler document once the worker exists.
class PopplerRenderWorker
{
public:
    // Called on the drawing thread with each piece drawn.
    using Deliver = std::function<void(const PdfTile &, const QImage &)>;

    PopplerRenderWorker(std::unique_ptr<Poppler::Document> document, Deliver deliver);
    // Abandons the piece being drawn and waits for the thread to end.
    ~PopplerRenderWorker();
    PopplerRenderWorker(const PopplerRenderWorker &) = delete;
    PopplerRenderWorker &operator=(const PopplerRenderWorker &) = delete;

    void replaceQueue(QList<PdfTile> tiles);

private:
    void run();
    QImage draw(const PdfTile &tile);

    std::unique_ptr<Poppler::Document> m_document;
    std::unique_ptr<Poppler::Page> m_page; // the page drawn last, kept for its next piece
    int m_pageIndex = -1;
    Deliver m_deliver;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PdfTile> m_queue;
    std::optional<PdfTile> m_current;
    bool m_stop = false;
    // Read by Poppler's abort check while it draws.
    std::atomic<bool> m_abandon{false};

    std::thread m_thread; // last: starts once everything above exists
};
