#include "widgets/onboarding/flag_image_cache.h"

#include "services/core/app_language.h"
#include "widgets/onboarding/language_card.h"

#include <QHash>

#include <condition_variable>
#include <mutex>

namespace {

enum class State {
    Open,    // nothing drawn yet; drawAll() may draw
    Drawing, // drawAll() runs on some thread
    Done,    // the flags are kept for take()
    Closed,  // asked for or cleared: what would be drawn now is never used
};

struct Cache
{
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Open;
    QSize box;
    qreal devicePixelRatio = 1.0;
    QHash<QString, QImage> images;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

void FlagImageCache::drawAll(QSize box, qreal devicePixelRatio)
{
    Cache &c = cache();
    {
        const std::lock_guard lock(c.mutex);
        if (c.state != State::Open)
            return;
        c.state = State::Drawing;
    }
    // Drawn without the lock, so that a clear() never waits for it.
    QHash<QString, QImage> images;
    for (const AppLanguage &language : AppLanguage::all()) {
        {
            const std::lock_guard lock(c.mutex);
            if (c.state == State::Closed)
                return;
        }
        images.insert(language.flagAsset(),
                      LanguageCard::flagImage(language.flagAsset(), box, devicePixelRatio));
    }
    const std::lock_guard lock(c.mutex);
    if (c.state == State::Drawing) {
        c.state = State::Done;
        c.box = box;
        c.devicePixelRatio = devicePixelRatio;
        c.images = std::move(images);
    }
    c.changed.notify_all();
}

QImage FlagImageCache::take(const QString &asset, QSize box, qreal devicePixelRatio)
{
    Cache &c = cache();
    std::unique_lock lock(c.mutex);
    c.changed.wait(lock, [&c] { return c.state != State::Drawing; });
    if (c.state == State::Open)
        c.state = State::Closed;
    if (c.state != State::Done || c.box != box || c.devicePixelRatio != devicePixelRatio)
        return {};
    return c.images.take(asset);
}

void FlagImageCache::clear()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    c.state = State::Closed;
    c.images.clear();
    c.changed.notify_all();
}

void FlagImageCache::reopenForTests()
{
    Cache &c = cache();
    std::unique_lock lock(c.mutex);
    c.changed.wait(lock, [&c] { return c.state != State::Drawing; });
    c.state = State::Open;
    c.images.clear();
}
