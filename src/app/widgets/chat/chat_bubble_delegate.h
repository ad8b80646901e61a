#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

#include <nlohmann/json.hpp>

#include <memory>

class QTextLayout;

// Paints one live-chat message as a bubble: the sender label, the text with its links, the
// attachment rows, the expiry bar, the time with the delivery tick and the reaction corner.
// Only rows on screen are painted; a row without a bubble takes no room. Clicks on a link, an
// attachment row or a support message's reaction corner come out as signals.
class ChatBubbleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;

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

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    Geometry geometry(const Map &entry, int rowWidth, const QFont &font) const;
    // The link under a point of the row, or an empty text.
    QString linkAt(const Geometry &geometry, const Map &entry, QPoint point) const;

Q_SIGNALS:
    void linkActivated(const QString &url);
    void attachmentActivated(int row, int attachment);
    // A support message's reaction corner was pressed at `globalPosition` and released on it.
    void reactionCornerActivated(int row, QPoint globalPosition);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static const Map &entryOf(const QModelIndex &index);

    QWidget *m_view;
    int m_pressedCornerRow = -1;
    QPoint m_pressPosition;
};
