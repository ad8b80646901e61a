#include "widgets/onboarding/language_card.h"

#include "services/core/app_language.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/theme.h"
#include "widgets/onboarding/flag_image_cache.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr qreal kLanguageCardRadius = 14.0;
}

LanguageCard::LanguageCard(const AppLanguage &language, QWidget *parent)
    : RippleButton(parent)
    , m_code(language.code())
    , m_nativeName(language.nativeName())
    , m_flagAsset(language.flagAsset())
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Screen readers announce the language by its own name.
    setAccessibleName(m_nativeName);
    setAccessibleDescription(m_code.toUpper());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(6);
    column->addStretch(1);

    m_flag = new QLabel();
    m_flag->setFixedSize(flagSize);
    m_flag->setAccessibleName(m_nativeName);
    column->addWidget(m_flag, 0, Qt::AlignHCenter);

    m_name = new ElidedLabel(m_nativeName);
    m_name->setMaxLines(2);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setFont(Theme::font(13.0 / 14.0, QFont::DemiBold));
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::WindowText, Qt::white);
    m_name->setPalette(namePalette);
    column->addWidget(m_name);

    m_codeLabel = new QLabel(m_code.toUpper());
    m_codeLabel->setTextFormat(Qt::PlainText);
    m_codeLabel->setAlignment(Qt::AlignCenter);
    m_codeLabel->setFont(Theme::font(11.0 / 14.0));
    QPalette codePalette = m_codeLabel->palette();
    codePalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 220));
    m_codeLabel->setPalette(codePalette);
    // Inside a button a label would draw in the button's text colour.
    m_codeLabel->setForegroundRole(QPalette::WindowText);
    column->addWidget(m_codeLabel);
    column->addStretch(1);

    passClicksThrough({m_flag, m_name, m_codeLabel});
    renderFlag();
}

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
    // the usual pixel ratios the images drawn once ahead are copied instead. They are kept as
    // the image's own pixels: decoding a PNG would make Qt look through every image format
    // plug-in first.
    if (box == flagSize) {
        QFile prepared(preparedFlagPath(asset, devicePixelRatio));
        QImage image(box * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        if (!prepared.fileName().isEmpty() && prepared.open(QIODevice::ReadOnly)
            && prepared.size() == image.sizeInBytes()
            && prepared.read(reinterpret_cast<char *>(image.bits()), image.sizeInBytes())
                   == image.sizeInBytes()) {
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
    QSvgRenderer renderer(asset);
    if (!renderer.isValid())
        return image;
    const QSizeF natural =
        renderer.defaultSize().isEmpty() ? QSizeF(box) : QSizeF(renderer.defaultSize());
    // Cover: the larger of the two factors, centred, the overflow cut away.
    const qreal factor = std::max(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF drawn = natural * factor;
    const QRectF target((box.width() - drawn.width()) / 2.0, (box.height() - drawn.height()) / 2.0,
                        drawn.width(), drawn.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), 4, 4);
    painter.setClipPath(clip);
    renderer.render(&painter, target);
    return image;
}

void LanguageCard::renderFlag()
{
    const qreal ratio = devicePixelRatioF();
    const QImage drawnAhead = FlagImageCache::take(m_flagAsset, flagSize, ratio);
    m_flag->setPixmap(drawnAhead.isNull() ? flagPixmap(m_flagAsset, flagSize, ratio)
                                          : QPixmap::fromImage(drawnAhead));
}

void LanguageCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Look look = m_current ? Look::Current : (underMouse() ? Look::Hovered : Look::Plain);
    painter.drawImage(QPointF(0, 0), background(size(), devicePixelRatioF(), look));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = backgroundBox(size(), look);
    QPainterPath shape;
    shape.addRoundedRect(box, kLanguageCardRadius, kLanguageCardRadius);
    paintFocusAndRipple(painter, shape, box.adjusted(3, 3, -3, -3), kLanguageCardRadius - 3,
                        QColor(255, 255, 255, 200));
}

QRectF LanguageCard::backgroundBox(QSize size, Look look)
{
    const qreal border = look == Look::Current ? 2.0 : 1.0;
    return QRectF(QPointF(0, 0), QSizeF(size))
        .adjusted(border / 2, border / 2, -border / 2, -border / 2);
}

QImage LanguageCard::background(QSize size, qreal devicePixelRatio, Look look)
{
    // Qt's raster engine hands every translucent fill of more than a few dozen lines to its
    // thread pool, which for a shape this small costs far more than the fill; all cards share
    // a size, so the fill and outline are drawn once per look into an image that is copied.
    struct Entry
    {
        QSize size;
        qreal devicePixelRatio;
        Look look;
        QImage image;
    };
    static std::vector<Entry> cache;
    for (const Entry &entry : cache) {
        if (entry.size == size && entry.devicePixelRatio == devicePixelRatio && entry.look == look)
            return entry.image;
    }
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = backgroundBox(size, look);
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
    // The grid gives every card one size; a resize of the window makes a new one.
    if (cache.size() >= 6)
        cache.erase(cache.begin());
    cache.push_back({size, devicePixelRatio, look, image});
    return image;
}

void LanguageCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ScreenChangeInternal)
        renderFlag();
    RippleButton::changeEvent(event);
}
