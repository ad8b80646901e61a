#include "poppler_render_worker.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QVariant>

namespace {

bool popplerShouldAbort(const QVariant &closure)
{
    const auto *abandon = reinterpret_cast<const std::atomic<bool> *>(closure.value<quintptr>());
    return abandon && abandon->load(std::memory_order_relaxed);
}

} // namespace

PopplerRenderWorker::PopplerRenderWorker(std::unique_ptr<Poppler::Document> document,
                                         Deliver deliver)
    : m_document(std::move(document))
    , m_deliver(std::move(deliver))
    , m_thread([this] { run(); })
{}

PopplerRenderWorker::~PopplerRenderWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_abandon = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void PopplerRenderWorker::replaceQueue(QList<PdfTile> tiles)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.assign(tiles.begin(), tiles.end());
        if (m_current && !tiles.contains(*m_current))
            m_abandon = true;
    }
    m_wake.notify_all();
}

void PopplerRenderWorker::run()
{
    for (;;) {
        PdfTile tile;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            tile = m_queue.front();
            m_queue.pop_front();
            m_current = tile;
            m_abandon = false;
        }
        const QImage image = draw(tile);
        bool abandoned = false;
        {
            const std::lock_guard lock(m_mutex);
            m_current.reset();
            if (m_stop)
                return;
            abandoned = m_abandon;
        }
        if (!abandoned && !image.isNull())
            m_deliver(tile, image);
    }
}

QImage PopplerRenderWorker::draw(const PdfTile &tile)
{
    if (tile.page != m_pageIndex) {
        m_page = m_document->page(tile.page);
        m_pageIndex = tile.page;
    }
    if (!m_page)
        return {};
    // Poppler's resolution is in dots per inch: a point is 1/72 inch.
    const double dpi = 72.0 * tile.scale;
    return m_page->renderToImage(dpi, dpi, tile.rect.x(), tile.rect.y(), tile.rect.width(),
                                 tile.rect.height(), Poppler::Page::Rotate0, nullptr, nullptr,
                                 popplerShouldAbort,
                                 QVariant::fromValue(reinterpret_cast<quintptr>(&m_abandon)));
}
