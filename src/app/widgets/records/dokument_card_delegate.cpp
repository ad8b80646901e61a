#include "widgets/records/dokument_card_delegate.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"
#include "widgets/records/dokumente_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPadding = 12;
constexpr int kIconBox = 44;
constexpr int kButton = 40;
constexpr QRgb kGrey = 0xFF757575;
constexpr QRgb kLightGrey = 0xFF757575;
constexpr QRgb kDescription = 0xFF424242;

struct CardFonts
{
    QFont title = Theme::font(15.0 / 14.0, QFont::Bold);
    QFont meta = Theme::font(12.0 / 14.0);
    QFont badge = Theme::font(10.0 / 14.0, QFont::Bold);
    QFont description = Theme::font(13.0 / 14.0);
    QFont uploaded = Theme::font(11.0 / 14.0);
};

const CardFonts &cardFonts()
{
    static const CardFonts fonts;
    return fonts;
}

QTextOption cardWrap(Qt::LayoutDirection direction)
{
    QTextOption option(Qt::AlignLeading | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

// The height of wrapped plain text at a width.
qreal cardTextHeight(const QFont &font, const QString &text, qreal width)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    layout.setTextOption(cardWrap(Qt::LeftToRight));
    layout.beginLayout();
    qreal height = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::ceil(height);
}

// Where each part of a card lies, left to right; mapped for right-to-left when painted.
struct CardLayout
{
    QRect card;
    QRect iconBox;
    QRect button;
    QRectF title;
    QRectF meta;
    QRectF description;
    QRectF uploaded;
    int height = 0;
};

QRect cardRect(const QRect &row)
{
    return row.adjusted(DokumentCardDelegate::sideMargin, 0, -DokumentCardDelegate::sideMargin,
                        -DokumentCardDelegate::gap);
}

CardLayout cardLayout(const QRect &row, const QString &title, const QString &description,
                      const QString &uploaded)
{
    const CardFonts &fonts = cardFonts();
    CardLayout layout;
    const QRect card = cardRect(row);
    const int textLeft = card.left() + kPadding + kIconBox + kPadding;
    const int textWidth = std::max(40, card.right() - kPadding - kButton - 8 - textLeft);
    qreal y = card.top() + kPadding;
    const qreal titleHeight = std::max(cardTextHeight(fonts.title, title, textWidth),
                                       QFontMetricsF(fonts.title).height());
    layout.title = QRectF(textLeft, y, textWidth, titleHeight);
    y += titleHeight + 4;
    const qreal metaHeight = QFontMetricsF(fonts.meta).height() + 4;
    layout.meta = QRectF(textLeft, y, textWidth, metaHeight);
    y += metaHeight;
    if (!description.isEmpty()) {
        y += 4;
        const qreal height = cardTextHeight(fonts.description, description, textWidth);
        layout.description = QRectF(textLeft, y, textWidth, height);
        y += height;
    }
    if (!uploaded.isEmpty()) {
        y += 2;
        const qreal height = QFontMetricsF(fonts.uploaded).height();
        layout.uploaded = QRectF(textLeft, y, textWidth, height);
        y += height;
    }
    const int cardHeight =
        std::max(kPadding + kIconBox + kPadding, int(std::ceil(y)) + kPadding - card.top());
    layout.card = QRect(card.left(), card.top(), card.width(), cardHeight);
    layout.iconBox = QRect(card.left() + kPadding, card.top() + kPadding, kIconBox, kIconBox);
    layout.button = QRect(card.right() - kPadding - kButton + 1,
                          card.top() + (cardHeight - kButton) / 2, kButton, kButton);
    layout.height = cardHeight + DokumentCardDelegate::gap;
    return layout;
}

QRectF cardMirror(Qt::LayoutDirection direction, const QRect &within, const QRectF &rect)
{
    if (direction == Qt::LeftToRight)
        return rect;
    return QRectF(within.left() + within.right() - rect.right(), rect.top(), rect.width(),
                  rect.height());
}

int cardRowWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width() > 0 ? option.rect.width() : 400;
}

} // namespace

DokumentCardDelegate::DokumentCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1400);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        Q_EMIT spinChanged();
    });
}

QRect DokumentCardDelegate::buttonRect(const QRect &row, Qt::LayoutDirection direction)
{
    // The button sits in the middle of the card's height, whatever the texts above it.
    const QRect card = cardRect(row);
    const QRect button(card.right() - kPadding - kButton + 1,
                       card.top() + (card.height() - kButton) / 2, kButton, kButton);
    return cardMirror(direction, card, button).toRect();
}

void DokumentCardDelegate::setTexts(const QString &downloadTooltip,
                                    std::function<QString(QString)> uploadedBy)
{
    m_tooltip = downloadTooltip;
    m_uploadedBy = std::move(uploadedBy);
}

void DokumentCardDelegate::setSpinning(bool spinning)
{
    if (spinning && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!spinning)
        m_spin->stop();
}

QSize DokumentCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QString uploader = index.data(DokumenteModel::UploadedByRole).toString();
    const CardLayout layout = cardLayout(
        QRect(0, 0, cardRowWidth(option), 1000), index.data(DokumenteModel::TitleRole).toString(),
        index.data(DokumenteModel::BeschreibungRole).toString(),
        uploader.isEmpty() || !m_uploadedBy ? QString() : m_uploadedBy(uploader));
    return QSize(cardRowWidth(option), layout.height);
}

void DokumentCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const CardFonts &fonts = cardFonts();
    const QString title = index.data(DokumenteModel::TitleRole).toString();
    const QString description = index.data(DokumenteModel::BeschreibungRole).toString();
    const QString uploader = index.data(DokumenteModel::UploadedByRole).toString();
    const QString uploaded =
        uploader.isEmpty() || !m_uploadedBy ? QString() : m_uploadedBy(uploader);
    const QString extension = index.data(DokumenteModel::ExtensionRole).toString();
    const QColor color = index.data(DokumenteModel::ColorRole).value<QColor>();
    const bool downloading = index.data(DokumenteModel::DownloadingRole).toBool();
    const bool downloadable = index.data(DokumenteModel::DownloadableRole).toBool();
    const Qt::LayoutDirection direction = option.direction;
    const CardLayout layout = cardLayout(option.rect, title, description, uploaded);
    const QRect &card = layout.card;
    auto place = [&](const QRectF &rect) { return cardMirror(direction, card, rect); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card: white, its outline in the extension's colour; the focused one outlined in the
    // accent for keyboard users.
    QColor outline = color;
    outline.setAlphaF(0.3f);
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(focused ? QPen(QColor::fromRgb(Theme::accentBlue), 2.0) : QPen(outline, 1.0));
    painter->setBrush(option.palette.base());
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    QColor tint = color;
    tint.setAlphaF(0.12f);
    const QRectF iconBox = place(layout.iconBox);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(iconBox, 10, 10);
    MaterialIcons::paint(*painter, iconBox.adjusted(10, 10, -10, -10),
                         index.data(DokumenteModel::IconRole).toString(), color);

    const QTextOption wrap = cardWrap(direction);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(fonts.title);
    painter->drawText(place(layout.title), title, wrap);

    // The badge, the size and the date on one line.
    qreal x = layout.meta.left();
    const qreal lineTop = layout.meta.top();
    const qreal lineHeight = layout.meta.height();
    if (!extension.isEmpty()) {
        const QString badge = extension.toUpper();
        const QFontMetricsF metrics(fonts.badge);
        const QRectF badgeRect(x, lineTop + (lineHeight - metrics.height() - 4) / 2,
                               metrics.horizontalAdvance(badge) + 12, metrics.height() + 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawRoundedRect(place(badgeRect), 4, 4);
        painter->setPen(color);
        painter->setFont(fonts.badge);
        painter->drawText(place(badgeRect), Qt::AlignCenter, badge);
        x += badgeRect.width() + 8;
    }
    // The size and the date, each drawn on its own so that a right-to-left line keeps every
    // number whole ("47.1 KB", never "KB … 47.1").
    QStringList details{index.data(DokumenteModel::FilesizeRole).toString()};
    const QString date = index.data(DokumenteModel::DateRole).toString();
    if (!date.isEmpty())
        details << date;
    painter->setPen(QColor::fromRgb(kGrey));
    painter->setFont(fonts.meta);
    const QFontMetricsF metaMetrics(fonts.meta);
    const qreal dotWidth = metaMetrics.horizontalAdvance(QStringLiteral("  ·  "));
    for (int i = 0; i < details.size(); ++i) {
        if (i > 0) {
            painter->drawText(place(QRectF(x, lineTop, dotWidth, lineHeight)), Qt::AlignCenter,
                              QStringLiteral("·"));
            x += dotWidth;
        }
        const qreal room = layout.meta.right() - x;
        if (room <= 0)
            break;
        const QString piece = metaMetrics.elidedText(details.at(i), Qt::ElideRight, room);
        const qreal width = std::min(room, metaMetrics.horizontalAdvance(piece) + 1);
        QTextOption single(Qt::AlignLeading | Qt::AlignVCenter);
        single.setTextDirection(Qt::LeftToRight);
        single.setWrapMode(QTextOption::NoWrap);
        painter->drawText(place(QRectF(x, lineTop, width, lineHeight)), piece, single);
        x += width;
    }

    if (!description.isEmpty()) {
        painter->setPen(QColor::fromRgb(kDescription));
        painter->setFont(fonts.description);
        painter->drawText(place(layout.description), description, wrap);
    }
    if (!uploaded.isEmpty()) {
        painter->setPen(QColor::fromRgb(kLightGrey));
        painter->setFont(fonts.uploaded);
        painter->drawText(place(layout.uploaded), Qt::AlignLeading | Qt::AlignVCenter,
                          QFontMetricsF(fonts.uploaded)
                              .elidedText(uploaded, Qt::ElideRight, layout.uploaded.width()));
    }

    const QRectF button = place(layout.button);
    if (downloading) {
        const QRectF ring = button.adjusted(10, 10, -10, -10);
        painter->setPen(QPen(QColor::fromRgb(Theme::accentBlue), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        const qreal start = 90.0 - 720.0 * m_phase;
        const qreal span = 90.0 + 180.0 * (0.5 - 0.5 * std::cos(m_phase * 2.0 * M_PI));
        painter->drawArc(ring, int(start * 16), int(-span * 16));
    } else {
        const QColor iconColor =
            downloadable ? QColor::fromRgb(Theme::accentBlue) : QColor::fromRgb(kLightGrey);
        MaterialIcons::paint(*painter, button.adjusted(8, 8, -8, -8), QStringLiteral("download"),
                             iconColor);
    }
    painter->restore();
}

bool DokumentCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress
                       || event->type() == QEvent::MouseButtonRelease
                       || event->type() == QEvent::MouseButtonDblClick;
    if (!mouse)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *click = static_cast<QMouseEvent *>(event);
    const QString uploader = index.data(DokumenteModel::UploadedByRole).toString();
    const CardLayout layout =
        cardLayout(option.rect, index.data(DokumenteModel::TitleRole).toString(),
                   index.data(DokumenteModel::BeschreibungRole).toString(),
                   uploader.isEmpty() || !m_uploadedBy ? QString() : m_uploadedBy(uploader));
    const QRectF button = cardMirror(option.direction, layout.card, layout.button);
    if (click->button() != Qt::LeftButton || !button.contains(click->position()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonRelease
        && index.data(DokumenteModel::DownloadableRole).toBool())
        Q_EMIT downloadRequested(index.row());
    return true;
}

bool DokumentCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const QString uploader = index.data(DokumenteModel::UploadedByRole).toString();
        const CardLayout layout =
            cardLayout(option.rect, index.data(DokumenteModel::TitleRole).toString(),
                       index.data(DokumenteModel::BeschreibungRole).toString(),
                       uploader.isEmpty() || !m_uploadedBy ? QString() : m_uploadedBy(uploader));
        if (cardMirror(option.direction, layout.card, layout.button).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), m_tooltip.toHtmlEscaped(), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
