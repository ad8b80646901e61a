#pragma once

#include <QCache>
#include <QDate>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;
struct LiveChatEntry;

// Paints one live-chat message as a bubble: the sender label, the text with its links, the
// attachment rows, the expiry bar, the time with the delivery tick and the reaction corner.
// Only rows on screen are painted; a row without a bubble takes no room. Clicks on a link, an
// attachment row or a support message's reaction corner come out as signals.
//
// A list of thousands of messages asks for every row's size on each layout, and for the size of
// each row on screen again on every paint: the heights are kept per row and the geometry (with
// its text layout) of the recently painted rows, so a row's text is laid out once until its
// entry, the list's width, the font or the day changes. The delegate learns of entry changes
// from the model (watch()), before the view does.
//
// Painting is kept too: a row is drawn once into an image of its bubble (everything but the
// expiry bar, which moves with the clock) and copied on later frames, and the small parts many
// rows share (avatar, reaction corner, emotion badge, ticks, attachment icons) are drawn once
// per look. Qt's raster engine hands every fill of a hundred spans or more (a bubble, a
// 22-pixel anti-aliased circle) to worker threads and waits for them, which on a busy machine
// costs far more than the fill; copying a prepared image stays on the GUI thread. Once a paint
// is done and the event loop is idle, the rows within a screen above and below the painted ones
// are drawn ahead, so scrolling finds them ready.
class ChatBubbleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Where the parts of one bubble lie, in the row's coordinates.
    struct Geometry
    {
        int height = 0;
        QRect bubble;
        QRect avatar;
        QRect label;
        QPoint textOrigin;
        std::shared_ptr<QTextLayout> text;
        QList<QRect> attachments;
        QRect bar;
        QRect time;
        QRect tick;
        QRect corner;
        bool cornerPressable = false;
    };

    static constexpr int avatarSize = 32;
    static constexpr int attachmentHeight = 40;
    static constexpr int cornerSize = 22;

    // `view` is the list whose width bounds the bubbles (65 % of it at most).
    explicit ChatBubbleDelegate(QWidget *view, QObject *parent = nullptr);

    // Follows the model's changes; call it before the view gets the model.
    void watch(QAbstractItemModel *model);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    Geometry geometry(const LiveChatEntry &entry, int rowWidth, const QFont &font) const;
    // The link under a point of the row, or an empty text.
    QString linkAt(const Geometry &geometry, const LiveChatEntry &entry, QPoint point) const;

Q_SIGNALS:
    void linkActivated(const QString &url);
    void attachmentActivated(int row, int attachment);
    // A support message's reaction corner was pressed at `globalPosition` and released on it.
    void reactionCornerActivated(int row, QPoint globalPosition);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static const LiveChatEntry &entryOf(const QModelIndex &index);
    // What every row's geometry depends on besides its entry. The view asks for sizes at its
    // own width and paints at its viewport's, so the heights and the painted geometries each
    // keep their own.
    struct CacheKey
    {
        int rowWidth = -1;
        int windowWidth = -1;
        QFont font;
        QDate day;
        // Aligns the painted texts (a language switch may turn it).
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const CacheKey &) const = default;
    };
    CacheKey cacheKey(int rowWidth, const QFont &font) const;
    // The geometry of a row as painted.
    Geometry cachedGeometry(const QModelIndex &index, int rowWidth, const QFont &font) const;
    void forgetRows(int first, int last);
    void forgetAll();
    // Draws the row's bubble without its expiry bar; `painter` is in the row's coordinates.
    void paintBubble(QPainter *painter, const QFont &font, const LiveChatEntry &entry,
                     const Geometry &g) const;
    // The row's painted bubble, from the kept images or drawn now.
    QPixmap bubbleImage(const QModelIndex &index, const QStyleOptionViewItem &option,
                        const LiveChatEntry &entry, const Geometry &g, QRect *area) const;
    // Draws ahead the rows within a viewport's height of the ones painted last.
    void prepareNearby() const;

    QWidget *m_view;
    // Per row; -1 while not known.
    mutable QList<int> m_heights;
    mutable CacheKey m_heightsKey;
    mutable QCache<int, Geometry> m_geometries{256};
    mutable CacheKey m_geometriesKey;
    // The painted bubbles by row, with the images' size in KiB as their cost; kept with the
    // geometries and cleared with them.
    mutable QCache<int, QPixmap> m_images{16 * 1024};
    // The last paint's option and the rows it painted, for prepareNearby().
    mutable QStyleOptionViewItem m_paintedOption;
    mutable int m_paintedFirst = -1;
    mutable int m_paintedLast = -1;
    mutable bool m_prepareQueued = false;
    int m_pressedCornerRow = -1;
    QPoint m_pressPosition;
};
