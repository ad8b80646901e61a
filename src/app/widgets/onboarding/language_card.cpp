#include "widgets/onboarding/language_card.h"

#include "services/core/app_language.h"
#include "widgets/kit/native_names_font.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/onboarding/language_card_flag.h"
#include "widgets/onboarding/language_card_text.h"

#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QResource>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr qreal kLanguageCardRadius = 14.0;
// The column of flag, name and code: its margins and the space between the three.
constexpr int kLanguageCardSideMargin = 6;
constexpr int kLanguageCardTopMargin = 8;
constexpr int kLanguageCardSpacing = 6;
const QColor kLanguageCardCodeColour(255, 255, 255, 220);
} // namespace

LanguageCard::LanguageCard(const AppLanguage &language, QWidget *parent)
    : RippleButton(parent)
    , m_code(language.code())
    , m_nativeName(language.nativeName())
    , m_flag(std::make_unique<LanguageCardFlag>(this, language.flagAsset(), m_nativeName))
    , m_name(std::make_unique<LanguageCardText>(
          this, m_nativeName, NativeNamesFont::applied(Theme::font(13.0 / 14.0, QFont::DemiBold)),
          2))
    , m_codeLabel(
          std::make_unique<LanguageCardText>(this, m_code.toUpper(), Theme::font(11.0 / 14.0), 1))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Screen readers announce the language by its own name.
    setAccessibleName(m_nativeName);
    setAccessibleDescription(m_code.toUpper());
    m_name->setWidth(width() - 2 * kLanguageCardSideMargin);
}

LanguageCard::~LanguageCard() = default;

void LanguageCard::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

int LanguageCard::heightForWidth(int width) const
{
    return int(std::lround(width / aspectRatio));
}

QSize LanguageCard::sizeHint() const
{
    return QSize(110, heightForWidth(110));
}

QSize LanguageCard::minimumSizeHint() const
{
    return QSize(60, heightForWidth(60));
}

QPixmap LanguageCard::flagPixmap(const QString &asset, QSize box, qreal devicePixelRatio)
{
    return QPixmap::fromImage(flagImage(asset, box, devicePixelRatio));
}

QString LanguageCard::preparedFlagPath(const QString &asset, qreal devicePixelRatio)
{
    if ((devicePixelRatio != 1.0 && devicePixelRatio != 2.0) || !asset.endsWith(u".svg"))
        return {};
    // One folder per ratio: the resource compiler keeps a folder's files together, so a start
    // reads one stretch of the library, not every other image.
    QString path = asset;
    path.insert(path.lastIndexOf(QLatin1Char('/')) + 1, devicePixelRatio == 1.0
                                                            ? QStringLiteral("prepared/1x/")
                                                            : QStringLiteral("prepared/2x/"));
    path.chop(4);
    return path + QStringLiteral(".argb");
}

QImage LanguageCard::flagImage(const QString &asset, QSize box, qreal devicePixelRatio)
{
    // Drawing the 28 flags from their SVG files is the first page's largest piece of work; at
    // the usual pixel ratios the images drawn once ahead are used instead. They are kept as the
    // image's own pixels, uncompressed (decoding a PNG would make Qt look through every image
    // format plug-in first), and used where the library holds them: copied, the first page's
    // flags added 190 KiB to the heap. (A ratio other than 1 copies them once, as does a build
    // that placed them off a 4-byte boundary.)
    if (box == flagSize) {
        const QResource prepared(preparedFlagPath(asset, devicePixelRatio));
        const QSize pixels = box * devicePixelRatio;
        const qint64 bytes = qint64(pixels.width()) * pixels.height() * 4;
        if (prepared.isValid() && prepared.compressionAlgorithm() == QResource::NoCompression
            && prepared.size() == bytes) {
            QImage image;
            if (quintptr(prepared.data()) % alignof(quint32) == 0) {
                image = QImage(prepared.data(), pixels.width(), pixels.height(), pixels.width() * 4,
                               QImage::Format_ARGB32_Premultiplied);
            } else {
                image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                std::memcpy(image.bits(), prepared.data(), size_t(bytes));
            }
            image.setDevicePixelRatio(devicePixelRatio);
            return image;
        }
    }
    return drawFlag(asset, box, devicePixelRatio);
}

QImage LanguageCard::drawFlag(const QString &asset, QSize box, qreal devicePixelRatio)
{
    QImage image(box * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // Through Qt's SVG image plug-in, loaded only when a flag is drawn here: linked into the
    // library, Qt SVG would be loaded at every start for the few ratios without a prepared image.
    QImageReader reader(asset);
    const QSize defaultSize = reader.size();
    const QSizeF natural = defaultSize.isEmpty() ? QSizeF(box) : QSizeF(defaultSize);
    const QRectF target = flagCover(natural, box);
    reader.setScaledSize((target.size() * devicePixelRatio).toSize());
    const QImage flag = reader.read();
    if (flag.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(flagClip(box));
    painter.drawImage(target, flag);
    return image;
}

QRectF LanguageCard::flagCover(QSizeF natural, QSize box)
{
    const qreal factor = std::max(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF drawn = natural * factor;
    return QRectF((box.width() - drawn.width()) / 2.0, (box.height() - drawn.height()) / 2.0,
                  drawn.width(), drawn.height());
}

QPainterPath LanguageCard::flagClip(QSize box)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), 4, 4);
    return clip;
}

LanguageCard::Places LanguageCard::places() const
{
    const QRect column = rect().adjusted(kLanguageCardSideMargin, kLanguageCardTopMargin,
                                         -kLanguageCardSideMargin, -kLanguageCardTopMargin);
    std::array<int, 3> heights = {flagSize.height(), m_name->heightForWidth(column.width()),
                                  m_codeLabel->singleLineHeight()};
    const int space = column.height() - 2 * kLanguageCardSpacing;
    const int needed = heights[0] + heights[1] + heights[2];
    int top = column.top();
    if (needed <= space) {
        // What is left over goes half above and half below, the odd pixel above.
        top += (space - needed + 1) / 2;
    } else {
        // Too little room: the tallest parts give way first, down to a common height at which
        // the three fit (the flag keeps its size and the name runs over it, as before).
        std::array<int, 3> sorted = heights;
        std::sort(sorted.begin(), sorted.end());
        int cap = 0;
        int below = 0; // the sum of the parts smaller than the cap
        for (int i = 0; i < 3; ++i) {
            const int fitting = (std::max(0, space) - below) / (3 - i);
            if (fitting <= sorted[i]) {
                cap = fitting;
                break;
            }
            below += sorted[i];
            cap = sorted[i];
        }
        for (int &height : heights)
            height = std::min(height, cap);
    }
    const int nameTop = top + heights[0] + kLanguageCardSpacing;
    const int codeTop = nameTop + heights[1] + kLanguageCardSpacing;
    return {QRect(column.left() + (column.width() - flagSize.width()) / 2, top, flagSize.width(),
                  flagSize.height()),
            QRect(column.left(), nameTop, column.width(), heights[1]),
            QRect(column.left(), codeTop, column.width(), heights[2])};
}

void LanguageCard::showFullNameWhenCut()
{
    // Only a painted card can be pointed at, so the tooltip is set when the card is painted.
    const bool cut = m_name->isElidedAt(width() - 2 * kLanguageCardSideMargin);
    const QString tip = cut ? m_name->text() : QString();
    if (tip == m_toolTipName)
        return;
    m_toolTipName = tip;
    PlainText::setToolTip(this, tip);
}

void LanguageCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Look look = m_current ? Look::Current : (underMouse() ? Look::Hovered : Look::Plain);
    paintBackground(painter, size(), devicePixelRatioF(), look);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = backgroundBox(QSizeF(size()), look);
    QPainterPath shape;
    shape.addRoundedRect(box, kLanguageCardRadius, kLanguageCardRadius);
    paintFocusAndRipple(painter, shape, box.adjusted(3, 3, -3, -3), kLanguageCardRadius - 3,
                        QColor(255, 255, 255, 200));
    painter.restore();

    // Flag, name and code lie over the ring and the ripple.
    const Places at = places();
    painter.drawPixmap(at.flag.topLeft(), m_flag->pixmap());
    painter.setClipRect(at.name);
    painter.setPen(Qt::white);
    m_name->paintLines(painter, at.name);
    painter.setClipRect(at.code);
    painter.setPen(kLanguageCardCodeColour);
    m_codeLabel->paintCentred(painter, at.code);
    showFullNameWhenCut();
}

void LanguageCard::resizeEvent(QResizeEvent *event)
{
    m_name->setWidth(width() - 2 * kLanguageCardSideMargin);
    RippleButton::resizeEvent(event);
}

QRectF LanguageCard::backgroundBox(QSizeF size, Look look)
{
    const qreal border = look == Look::Current ? 2.0 : 1.0;
    return QRectF(QPointF(0, 0), size).adjusted(border / 2, border / 2, -border / 2, -border / 2);
}

int LanguageCard::backgroundMargin(qreal devicePixelRatio)
{
    // The rounded corner with its outline and a pixel of antialiasing, in device pixels.
    return int(std::ceil((kLanguageCardRadius + 2.0 + 1.0) * devicePixelRatio));
}

QImage LanguageCard::background(qreal devicePixelRatio, Look look)
{
    // Qt's raster engine hands every translucent fill of more than a few dozen lines to its
    // thread pool, which for a shape this small costs far more than the fill. So the shape is
    // drawn once per look, at the smallest size that holds its four corners, and stretched
    // over each card by its middle row and column (see paintBackground): a card-sized image
    // per look would keep a few hundred KiB for the page's lifetime.
    struct Entry
    {
        qreal devicePixelRatio;
        Look look;
        QImage image;
    };
    static std::vector<Entry> cache;
    for (const Entry &entry : cache) {
        if (entry.devicePixelRatio == devicePixelRatio && entry.look == look)
            return entry.image;
    }
    const int side = 2 * backgroundMargin(devicePixelRatio) + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = backgroundBox(QSizeF(side, side) / devicePixelRatio, look);
        QPainterPath shape;
        shape.addRoundedRect(box, kLanguageCardRadius, kLanguageCardRadius);
        // Cards darken the gradient: their white names stay readable on its lightest blue.
        const QColor fill =
            QColor::fromRgba(look == Look::Plain ? Theme::onBrandPanel : Theme::onBrandPanelStrong);
        QColor outline(Qt::white);
        outline.setAlphaF(look == Look::Current ? 1.0 : 0.25);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(outline, look == Look::Current ? 2.0 : 1.0));
        painter.drawPath(shape);
    }
    // A screen of another ratio adds an entry; the three looks of two ratios stay.
    if (cache.size() >= 6)
        cache.erase(cache.begin());
    cache.push_back({devicePixelRatio, look, image});
    return image;
}

void LanguageCard::paintBackground(QPainter &painter, QSize size, qreal devicePixelRatio, Look look)
{
    const QImage pattern = background(devicePixelRatio, look);
    const int margin = backgroundMargin(devicePixelRatio);
    // In device pixels: the card's corners come from the pattern's corners as they are, its
    // edges and middle from the pattern's middle row and column, stretched.
    const QSize card = size * devicePixelRatio;
    const int xs[] = {0, margin, std::max(margin, card.width() - margin), card.width()};
    const int ys[] = {0, margin, std::max(margin, card.height() - margin), card.height()};
    const int from[] = {0, margin, margin + 1, 2 * margin + 1};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect target(QPoint(xs[column], ys[row]),
                               QPoint(xs[column + 1] - 1, ys[row + 1] - 1));
            if (target.isEmpty())
                continue;
            const QRect source(QPoint(from[column], from[row]),
                               QPoint(from[column + 1] - 1, from[row + 1] - 1));
            painter.drawImage(QRectF(QPointF(target.topLeft()) / devicePixelRatio,
                                     QSizeF(target.size()) / devicePixelRatio),
                              pattern, source);
        }
    }
}

void LanguageCard::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ScreenChangeInternal:
        m_flag->forgetPixmap();
        update();
        break;
    case QEvent::FontChange:
        m_codeLabel->forgetLayout();
        m_name->forgetLayout();
        update();
        break;
    case QEvent::LayoutDirectionChange:
        m_name->forgetLayout();
        update();
        break;
    default:
        break;
    }
    RippleButton::changeEvent(event);
}
