#include "widgets/chat/chat_bubble_delegate.h"

#include "services/chat/message_emotion.h"
#include "utils/bidi_text.h"
#include "utils/clock.h"
#include "widgets/chat/add_reaction_button.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/chat/emotion_badge.h"
#include "widgets/chat/live_chat_format.h"
#include "widgets/kit/banded_paint.h"
#include "widgets/kit/material_icons.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int chatRowPadH = 12;
constexpr int chatRowPadV = 4;
constexpr int chatPadH = 12;
constexpr int chatPadV = 8;
constexpr int chatAttachmentWidth = 220;

const QColor chatOwnStart(0x66, 0x7E, 0xEA);
const QColor chatOwnEnd(0x76, 0x4B, 0xA2);
const QColor chatOtherText(0x21, 0x21, 0x21);
const QColor chatOtherLink(0x3F, 0x51, 0xB5);
const QColor chatLabel(0x7B, 0x1F, 0xA2);
const QColor chatReadTick(0x81, 0xD4, 0xFA);

QFont chatLabelFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    font.setPixelSize(12);
    return font;
}

QFont chatSmallFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

QFont chatTextFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(14);
    return font;
}

std::optional<MessageEmotion> chatEntryEmotion(const LiveChatEntry &entry)
{
    return emotionFromKey(entry.reaction);
}

QPainterPath chatBubblePath(const QRectF &rect, bool own)
{
    const qreal r = 16;
    const qreal small = 4;
    const qreal tl = r, tr = r;
    const qreal br = own ? small : r;
    const qreal bl = own ? r : small;
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.quadTo(rect.right(), rect.top(), rect.right(), rect.top() + tr);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.quadTo(rect.right(), rect.bottom(), rect.right() - br, rect.bottom());
    path.lineTo(rect.left() + bl, rect.bottom());
    path.quadTo(rect.left(), rect.bottom(), rect.left(), rect.bottom() - bl);
    path.lineTo(rect.left(), rect.top() + tl);
    path.quadTo(rect.left(), rect.top(), rect.left() + tl, rect.top());
    path.closeSubpath();
    return path;
}

QString chatAttachmentIcon(const LiveChatAttachment &attachment)
{
    const QString &extension = attachment.extension;
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (extension == QLatin1String("png") || extension == QLatin1String("jpg")
        || extension == QLatin1String("jpeg"))
        return QStringLiteral("image");
    return QStringLiteral("attach_file");
}

// A small picture many rows share, drawn once per look into `rect`'s size and kept in the
// pixmap cache; `draw` paints it at the origin. Drawn where `rect` lies, with `margin` pixels
// around it for shadows, rings and anti-aliased edges.
void chatStamp(QPainter *painter, const QRect &rect, int margin, const QString &look,
               const std::function<void(QPainter &)> &draw)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = rect.size() + QSize(2 * margin, 2 * margin);
    const QString key = QStringLiteral("chat-stamp:%1:%2x%3:%4")
                            .arg(look)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap stamp;
    if (!QPixmapCache::find(key, &stamp)) {
        stamp = QPixmap(size * ratio);
        stamp.setDevicePixelRatio(ratio);
        stamp.fill(Qt::transparent);
        QPainter stampPainter(&stamp);
        stampPainter.translate(margin, margin);
        draw(stampPainter);
        stampPainter.end();
        QPixmapCache::insert(key, stamp);
    }
    painter->drawPixmap(rect.topLeft() - QPoint(margin, margin), stamp);
}

} // namespace

ChatBubbleDelegate::ChatBubbleDelegate(QWidget *view, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
{}

void ChatBubbleDelegate::watch(QAbstractItemModel *model)
{
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                forgetRows(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                if (first <= m_heights.size())
                    m_heights.insert(first, last - first + 1, -1);
                // The painted geometries are kept by row: rows after `first` moved.
                m_geometries.clear();
                m_images.clear();
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                if (first < m_heights.size())
                    m_heights.remove(
                        first, std::min<qsizetype>(last - first + 1, m_heights.size() - first));
                m_geometries.clear();
                m_images.clear();
            });
    connect(model, &QAbstractItemModel::modelReset, this, &ChatBubbleDelegate::forgetAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ChatBubbleDelegate::forgetAll);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ChatBubbleDelegate::forgetAll);
}

void ChatBubbleDelegate::forgetRows(int first, int last)
{
    for (int row = std::max(0, first); row <= last && row < m_heights.size(); ++row) {
        m_heights[row] = -1;
        m_geometries.remove(row);
        m_images.remove(row);
    }
}

void ChatBubbleDelegate::forgetAll()
{
    m_heights.clear();
    m_geometries.clear();
    m_images.clear();
}

ChatBubbleDelegate::CacheKey ChatBubbleDelegate::cacheKey(int rowWidth, const QFont &font) const
{
    const int windowWidth = m_view && m_view->window() ? m_view->window()->width() : rowWidth;
    // The day changes the time labels ("today" or a date), and with them the bubble's width.
    const Qt::LayoutDirection direction = m_view ? m_view->layoutDirection() : Qt::LeftToRight;
    return {rowWidth, windowWidth, font, Clock::today(), direction};
}

ChatBubbleDelegate::Geometry
ChatBubbleDelegate::cachedGeometry(const QModelIndex &index, int rowWidth, const QFont &font) const
{
    if (const CacheKey key = cacheKey(rowWidth, font); !(key == m_geometriesKey)) {
        m_geometries.clear();
        m_images.clear();
        m_geometriesKey = key;
    }
    const int row = index.row();
    if (const Geometry *kept = m_geometries.object(row))
        return *kept;
    auto *computed = new Geometry(geometry(entryOf(index), rowWidth, font));
    const Geometry kept = *computed;
    m_geometries.insert(row, computed);
    return kept;
}

const LiveChatEntry &ChatBubbleDelegate::entryOf(const QModelIndex &index)
{
    static const LiveChatEntry empty;
    const auto *entry = static_cast<const LiveChatEntry *>(
        index.data(ChatMessageModel::EntryRole).value<const void *>());
    return entry ? *entry : empty;
}

ChatBubbleDelegate::Geometry ChatBubbleDelegate::geometry(const LiveChatEntry &entry, int rowWidth,
                                                          const QFont &font) const
{
    Geometry g;
    if (!entry.isShown())
        return g;
    const bool own = entry.isOwn;
    const auto emotion = chatEntryEmotion(entry);
    const bool corner = !own || emotion.has_value();
    const int windowWidth = m_view && m_view->window() ? m_view->window()->width() : rowWidth;
    const int available = rowWidth - 2 * chatRowPadH - (own ? 0 : avatarSize + 8);
    const int maxBubble = std::max(80, std::min(int(windowWidth * 0.65), available));
    const int padRight = chatPadH + (corner ? cornerSize - 4 : 0);
    const int innerMax = std::max(40, maxBubble - chatPadH - padRight);

    int contentWidth = 40;
    int y = chatPadV;

    const auto label = entry.senderLabel();
    if (label) {
        const QFontMetrics metrics(chatLabelFont(font));
        const int width = std::min(innerMax, metrics.horizontalAdvance(*label));
        g.label = QRect(chatPadH, y, width, metrics.height());
        contentWidth = std::max(contentWidth, width);
        y += metrics.height() + 2;
    }

    const QString text = entry.message.value_or(QString());
    if (!text.isEmpty()) {
        g.text = std::make_shared<QTextLayout>(text, chatTextFont(font));
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        g.text->setTextOption(textOption);
        QList<QTextLayout::FormatRange> formats;
        for (const auto &span : LiveChatFormat::links(text)) {
            QTextLayout::FormatRange range;
            range.start = span.start;
            range.length = span.length;
            range.format.setFontUnderline(true);
            range.format.setForeground(own ? QColor(Qt::white) : chatOtherLink);
            formats.append(range);
        }
        g.text->setFormats(formats);
        g.text->beginLayout();
        qreal height = 0;
        qreal natural = 0;
        for (QTextLine line = g.text->createLine(); line.isValid(); line = g.text->createLine()) {
            line.setLineWidth(innerMax);
            line.setPosition(QPointF(0, height));
            height += line.height();
            natural = std::max(natural, line.naturalTextWidth());
        }
        g.text->endLayout();
        g.textOrigin = QPoint(chatPadH, y);
        contentWidth = std::max(contentWidth, int(std::ceil(natural)));
        y += int(std::ceil(height));
    }

    if (!entry.attachments.isEmpty()) {
        if (!text.isEmpty())
            y += 8;
        const int width = std::min(innerMax, chatAttachmentWidth);
        contentWidth = std::max(contentWidth, width);
        for (qsizetype i = 0; i < entry.attachments.size(); ++i) {
            g.attachments.append(QRect(chatPadH, y, width, attachmentHeight));
            y += attachmentHeight + 4;
        }
        y -= 4;
    }

    if (entry.expiryProgress(Clock::now())) {
        y += 6;
        g.bar = QRect(chatPadH, y, 0, 3);
        y += 3;
    }

    const QFontMetrics timeMetrics(chatSmallFont(font, 11));
    const QString time = entry.timeText(Clock::today());
    y += 4;
    const int timeWidth = timeMetrics.horizontalAdvance(time);
    const int footerWidth = timeWidth + (own ? 4 + 14 : 0);
    contentWidth = std::max(contentWidth, footerWidth);
    contentWidth = std::min(contentWidth, innerMax);
    const int footerRight = chatPadH + contentWidth;
    g.time = QRect(footerRight - footerWidth, y, timeWidth, timeMetrics.height());
    if (own)
        g.tick = QRect(footerRight - 14, y + (timeMetrics.height() - 14) / 2, 14, 14);
    y += timeMetrics.height() + chatPadV;

    if (!g.bar.isNull())
        g.bar.setWidth(contentWidth);

    const int bubbleWidth = chatPadH + contentWidth + padRight;
    const int bubbleX = own ? rowWidth - chatRowPadH - bubbleWidth : chatRowPadH + avatarSize + 8;
    const QPoint offset(bubbleX, chatRowPadV);
    g.bubble = QRect(offset, QSize(bubbleWidth, y));
    g.label.translate(offset);
    g.textOrigin += offset;
    for (QRect &rect : g.attachments)
        rect.translate(offset);
    g.bar.translate(offset);
    g.time.translate(offset);
    g.tick.translate(offset);
    if (!own)
        g.avatar = QRect(chatRowPadH, g.bubble.bottom() - avatarSize + 1, avatarSize, avatarSize);
    if (corner) {
        g.corner = QRect(g.bubble.right() - 2 - cornerSize + 1, g.bubble.top() + 2, cornerSize,
                         cornerSize);
        g.cornerPressable = !own;
    }
    g.height = y + 2 * chatRowPadV;
    return g;
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const int width = m_view ? m_view->width() : option.rect.width();
    if (const CacheKey key = cacheKey(width, option.font); !(key == m_heightsKey)) {
        m_heights.clear();
        m_heightsKey = key;
    }
    const int row = index.row();
    if (row >= 0 && row < m_heights.size() && m_heights.at(row) >= 0)
        return {width, m_heights.at(row)};
    // Only the height is kept: a layout of every row keeps no text layouts.
    const int height = geometry(entryOf(index), width, option.font).height;
    if (row >= 0) {
        if (row >= m_heights.size())
            m_heights.resize(row + 1, -1);
        m_heights[row] = height;
    }
    return {width, height};
}

void ChatBubbleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const LiveChatEntry &entry = entryOf(index);
    const Geometry g = cachedGeometry(index, option.rect.width(), option.font);
    if (g.height == 0)
        return;
    QRect area;
    const QPixmap image = bubbleImage(index, option, entry, g, &area);
    // The view paints with smooth pixmap transforms on, which sends even an unscaled copy down
    // the engine's general (threaded) path; a plain copy stays on the GUI thread.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawPixmap(option.rect.topLeft() + area.topLeft(), image);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);

    const int row = index.row();
    m_paintedOption = option;
    m_paintedFirst = m_paintedFirst < 0 ? row : std::min(m_paintedFirst, row);
    m_paintedLast = std::max(m_paintedLast, row);
    if (!m_prepareQueued) {
        m_prepareQueued = true;
        QMetaObject::invokeMethod(
            const_cast<ChatBubbleDelegate *>(this), [this] { prepareNearby(); },
            Qt::QueuedConnection);
    }

    // The expiry bar follows the clock, so it is drawn on every paint; nothing else of the
    // bubble lies under or over it.
    if (const auto progress = entry.expiryProgress(Clock::now()); progress && !g.bar.isNull()) {
        const bool own = entry.isOwn;
        painter->save();
        painter->translate(option.rect.topLeft());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(own ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 25));
        painter->drawRoundedRect(g.bar, 1.5, 1.5);
        QRectF filled(g.bar);
        filled.setWidth(filled.width() * *progress);
        painter->setBrush(own ? QColor(Qt::white) : QColor(0x64, 0xB5, 0xF6));
        if (filled.width() > 0)
            painter->drawRoundedRect(filled, 1.5, 1.5);
        painter->restore();
    }
}

QPixmap ChatBubbleDelegate::bubbleImage(const QModelIndex &index,
                                        const QStyleOptionViewItem &option,
                                        const LiveChatEntry &entry, const Geometry &g,
                                        QRect *area) const
{
    // Everything the bubble draws, with room for its shadow, the corner's ring and the
    // anti-aliased edges.
    QRect bounds = g.bubble.adjusted(-3, -3, 3, 4);
    if (!g.avatar.isNull())
        bounds |= g.avatar.adjusted(-3, -3, 3, 3);
    if (!g.corner.isNull())
        bounds |= g.corner.adjusted(-3, -3, 3, 4);
    *area = bounds;
    const qreal ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
    const int row = index.row();
    if (const QPixmap *kept = m_images.object(row);
        kept && kept->devicePixelRatio() == ratio && kept->size() == bounds.size() * ratio)
        return *kept;

    QPixmap image(bounds.size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter imagePainter(&image);
    imagePainter.setLayoutDirection(option.direction);
    imagePainter.translate(-bounds.topLeft());
    paintBubble(&imagePainter, option.font, entry, g);
    imagePainter.end();
    const qint64 kib = std::max<qint64>(1, qint64(image.width()) * image.height() * 4 / 1024);
    m_images.insert(row, new QPixmap(image), kib);
    return image;
}

void ChatBubbleDelegate::prepareNearby() const
{
    m_prepareQueued = false;
    const int first = m_paintedFirst;
    const int last = m_paintedLast;
    m_paintedFirst = m_paintedLast = -1;
    auto *itemView = qobject_cast<QAbstractItemView *>(m_view);
    const QAbstractItemModel *model = itemView ? itemView->model() : nullptr;
    if (!model || first < 0 || !itemView->isVisible())
        return;
    const int reach = itemView->viewport()->height();
    const int rows = model->rowCount();
    auto prepare = [&](int row) {
        const QModelIndex index = model->index(row, 0);
        const Geometry g =
            cachedGeometry(index, m_paintedOption.rect.width(), m_paintedOption.font);
        if (g.height > 0) {
            QRect area;
            bubbleImage(index, m_paintedOption, entryOf(index), g, &area);
        }
        return g.height;
    };
    for (int row = first - 1, covered = 0; row >= 0 && covered < reach; --row)
        covered += prepare(row);
    for (int row = last + 1, covered = 0; row < rows && covered < reach; ++row)
        covered += prepare(row);
}

void ChatBubbleDelegate::paintBubble(QPainter *painter, const QFont &font,
                                     const LiveChatEntry &entry, const Geometry &g) const
{
    const bool own = entry.isOwn;
    painter->setRenderHint(QPainter::Antialiasing);

    if (!g.avatar.isNull()) {
        chatStamp(painter, g.avatar, 2, QStringLiteral("avatar"), [&g](QPainter &stamp) {
            const QRect avatar(QPoint(0, 0), g.avatar.size());
            stamp.setRenderHint(QPainter::Antialiasing);
            QLinearGradient violet(avatar.topLeft(), avatar.bottomRight());
            violet.setColorAt(0, QColor(0x95, 0x75, 0xCD));
            violet.setColorAt(1, QColor(0x5E, 0x35, 0xB1));
            stamp.setPen(Qt::NoPen);
            stamp.setBrush(violet);
            stamp.drawEllipse(avatar);
            MaterialIcons::paint(stamp, QRectF(avatar).adjusted(7, 7, -7, -7),
                                 QStringLiteral("support_agent"), Qt::white);
        });
    }

    // Banded: a tall bubble's fill would otherwise go to the raster engine's worker threads.
    const QPainterPath bubble = chatBubblePath(QRectF(g.bubble), own);
    BandedPaint::paint(painter, g.bubble.adjusted(0, 0, 0, 2), [&] {
        if (own) {
            QLinearGradient fill(g.bubble.topLeft(), g.bubble.bottomRight());
            fill.setColorAt(0, chatOwnStart);
            fill.setColorAt(1, chatOwnEnd);
            painter->fillPath(bubble, fill);
        } else {
            painter->fillPath(bubble.translated(0, 1), QColor(0, 0, 0, 22));
            painter->fillPath(bubble, Qt::white);
        }
    });

    const QColor textColor = own ? QColor(Qt::white) : chatOtherText;
    if (!g.label.isNull()) {
        painter->setFont(chatLabelFont(font));
        painter->setPen(chatLabel);
        const QFontMetrics metrics(painter->font());
        painter->drawText(
            g.label, Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(*entry.senderLabel(), Qt::ElideRight, g.label.width()));
    }
    if (g.text) {
        painter->setPen(textColor);
        g.text->draw(painter, g.textOrigin);
    }

    if (!entry.attachments.isEmpty()) {
        const QColor ink = own ? QColor(Qt::white) : QColor(0x42, 0x42, 0x42);
        for (int i = 0; i < g.attachments.size() && i < int(entry.attachments.size()); ++i) {
            const LiveChatAttachment &attachment = entry.attachments.at(i);
            const QRect rect = g.attachments.at(i);
            painter->setPen(Qt::NoPen);
            painter->setBrush(own ? QColor(255, 255, 255, 40) : QColor(0xF1, 0xF1, 0xF6));
            BandedPaint::paint(painter, rect, [&] { painter->drawRoundedRect(rect, 8, 8); });
            const QString icon = chatAttachmentIcon(attachment);
            chatStamp(painter, QRect(rect.left() + 8, rect.top() + 8, 24, 24), 2,
                      icon + QLatin1Char(':') + ink.name(QColor::HexArgb),
                      [&icon, &ink](QPainter &stamp) {
                          MaterialIcons::paint(stamp, QRectF(0, 0, 24, 24), icon, ink);
                      });
            const QRect nameRect(rect.left() + 40, rect.top() + 3, rect.width() - 48, 18);
            const QFont nameFont = chatSmallFont(font, 13);
            painter->setFont(nameFont);
            painter->setPen(ink);
            const QString name = attachment.filename.value_or(QStringLiteral("Datei"));
            // Names, sizes and times without right-to-left letters keep their own order in a
            // right-to-left page ("1.5 MB", not "MB 1.5").
            const int nameDirection =
                BidiText::hasRightToLeft(name) ? 0 : int(Qt::TextForceLeftToRight);
            painter->drawText(
                nameRect, Qt::AlignLeft | Qt::AlignVCenter | nameDirection,
                QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, nameRect.width()));
            const std::optional<qint64> size = attachment.size;
            painter->setFont(chatSmallFont(font, 11));
            QColor faint = ink;
            faint.setAlpha(180);
            painter->setPen(faint);
            painter->drawText(QRect(rect.left() + 40, rect.top() + 21, rect.width() - 48, 16),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                              LiveChatFormat::formatFileSize(size));
        }
    }

    const QFont timeFont = chatSmallFont(font, 11);
    QColor faintText = own ? QColor(255, 255, 255, 178) : QColor(0x75, 0x75, 0x75);
    painter->setFont(timeFont);
    painter->setPen(faintText);
    painter->drawText(g.time, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight,
                      entry.timeText(Clock::today()));
    if (!g.tick.isNull()) {
        const LiveChatEntry::Tick tick = entry.tick();
        const QColor color =
            tick == LiveChatEntry::Tick::Read ? chatReadTick : QColor(255, 255, 255, 178);
        const QString icon =
            tick == LiveChatEntry::Tick::Sent ? QStringLiteral("done") : QStringLiteral("done_all");
        chatStamp(painter, g.tick, 2, icon + QLatin1Char(':') + color.name(QColor::HexArgb),
                  [&g, &icon, &color](QPainter &stamp) {
                      MaterialIcons::paint(stamp, QRect(QPoint(0, 0), g.tick.size()), icon, color);
                  });
    }

    if (!g.corner.isNull()) {
        const QRectF corner(QPointF(0, 0), QSizeF(g.corner.size()));
        if (const auto emotion = chatEntryEmotion(entry)) {
            // The emoji's size follows the painter's font at this point: the time's.
            chatStamp(painter, g.corner, 3,
                      QStringLiteral("emotion:%1:%2").arg(int(*emotion)).arg(timeFont.key()),
                      [&corner, &timeFont, emotion](QPainter &stamp) {
                          stamp.setFont(timeFont);
                          EmotionBadge::paint(stamp, corner, *emotion);
                      });
        } else {
            chatStamp(painter, g.corner, 3, QStringLiteral("add-reaction"),
                      [&corner](QPainter &stamp) { AddReactionButton::paint(stamp, corner); });
        }
    }
}

QString ChatBubbleDelegate::linkAt(const Geometry &g, const LiveChatEntry &entry,
                                   QPoint point) const
{
    if (!g.text)
        return {};
    const QPointF local = QPointF(point) - QPointF(g.textOrigin);
    for (int i = 0; i < g.text->lineCount(); ++i) {
        const QTextLine line = g.text->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height())
            continue;
        if (local.x() < 0 || local.x() > line.naturalTextWidth())
            return {};
        const int position = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        const QString text = entry.message.value_or(QString());
        for (const auto &span : LiveChatFormat::links(text)) {
            if (position >= span.start && position < span.start + span.length)
                return text.mid(span.start, span.length);
        }
        return {};
    }
    return {};
}

bool ChatBubbleDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const LiveChatEntry &entry = entryOf(index);
    const Geometry g = geometry(entry, option.rect.width(), option.font);
    const QPoint point = mouse->position().toPoint() - option.rect.topLeft();
    const bool onCorner = g.cornerPressable && g.corner.contains(point);
    int attachment = -1;
    for (int i = 0; i < g.attachments.size(); ++i) {
        if (g.attachments.at(i).contains(point))
            attachment = i;
    }
    const QString link = linkAt(g, entry, point);

    if (type == QEvent::MouseMove) {
        auto *itemView = qobject_cast<QAbstractItemView *>(m_view);
        QWidget *surface = itemView ? itemView->viewport() : m_view;
        if (surface) {
            if (onCorner || attachment >= 0 || !link.isEmpty())
                surface->setCursor(Qt::PointingHandCursor);
            else
                surface->unsetCursor();
        }
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (type == QEvent::MouseButtonPress) {
        m_pressedCornerRow = onCorner ? index.row() : -1;
        m_pressPosition = mouse->globalPosition().toPoint();
        return onCorner;
    }
    const bool cornerClick = onCorner && m_pressedCornerRow == index.row();
    m_pressedCornerRow = -1;
    if (cornerClick) {
        Q_EMIT reactionCornerActivated(index.row(), m_pressPosition);
        return true;
    }
    if (attachment >= 0) {
        Q_EMIT attachmentActivated(index.row(), attachment);
        return true;
    }
    if (!link.isEmpty()) {
        Q_EMIT linkActivated(link);
        return true;
    }
    return false;
}
