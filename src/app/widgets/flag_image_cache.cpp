/*
 * Draws the flags in one background task and keeps them until they are taken. prefetch() starts
 * the task into s_pending, the first take() waits for it and moves the result to s_ready, and
 * clear() empties both so that prefetching can start again.
 */
#include "widgets/flag_image_cache.h"

#include "services/app_language.h"
#include "widgets/language_card.h"

#include <QHash>

#include <future>
#include <optional>

namespace {

struct Prefetched
{
    QSize box;
    qreal devicePixelRatio = 1.0;
    QHash<QString, QImage> images;
};

std::future<Prefetched> s_pending;
std::optional<Prefetched> s_ready;

} // namespace

void FlagImageCache::prefetch(QSize box, qreal devicePixelRatio)
{
    if (s_pending.valid() || s_ready)
        return;
    s_pending = std::async(std::launch::async, [box, devicePixelRatio] {
        Prefetched result{box, devicePixelRatio, {}};
        for (const AppLanguage &language : AppLanguage::all())
            result.images.insert(
                language.flagAsset(),
                LanguageCard::flagImage(language.flagAsset(), box, devicePixelRatio));
        return result;
    });
}

QImage FlagImageCache::take(const QString &asset, QSize box, qreal devicePixelRatio)
{
    if (s_pending.valid())
        s_ready = s_pending.get();
    // Size and ratio must match exactly; a mismatch gives a null image and leaves the stored ones
    // in place.
    if (!s_ready || s_ready->box != box || s_ready->devicePixelRatio != devicePixelRatio)
        return {};
    return s_ready->images.take(asset);
}

void FlagImageCache::clear()
{
    // Waits for a running worker, drops its result and leaves the future invalid.
    if (s_pending.valid())
        s_pending.get();
    s_ready.reset();
}
