#include "widgets/kit/material_icons.h"

#include "utils/log_categories.h"
#include "widgets/kit/app_style.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QByteArrayView>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>
#include <QToolButton>

namespace {
constexpr const char *kMaterialIconFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
// The family the font itself names. The same package installs it three times (TrueType, WOFF
// and WOFF2) and Qt may pick the WOFF2 copy, whose decompression costs several milliseconds
// at the first icon; the program's own copy of the TrueType file goes by a name of its own.
constexpr QByteArrayView kMaterialIconFontOwnFamily = "Material Icons";

quint32 materialIconFontRead(const QByteArray &font, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(font.at(at + i));
    return value;
}

QByteArray materialIconFontWide(QByteArrayView latin1)
{
    QByteArray wide;
    for (const char c : latin1)
        wide.append('\0').append(c);
    return wide;
}

// Renames the family in the font's name table, in place: the new name has as many letters as
// the old, so no offset changes. False when the data holds no such name.
bool renameMaterialIconFamily(QByteArray &font, QByteArrayView from, QByteArrayView to)
{
    if (from.size() != to.size() || font.size() < 12)
        return false;
    const qsizetype tables = materialIconFontRead(font, 4, 2);
    for (qsizetype i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * i;
        if (record + 16 > font.size())
            return false;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype table = materialIconFontRead(font, record + 8, 4);
        const qsizetype length = materialIconFontRead(font, record + 12, 4);
        if (length < 6 || table + length > font.size())
            return false;
        const qsizetype count = materialIconFontRead(font, table + 2, 2);
        const qsizetype strings = table + materialIconFontRead(font, table + 4, 2);
        bool renamed = false;
        for (qsizetype j = 0; j < count; ++j) {
            const qsizetype name = table + 6 + 12 * j;
            if (name + 12 > table + length)
                return false;
            const quint32 platform = materialIconFontRead(font, name, 2);
            const qsizetype size = materialIconFontRead(font, name + 8, 2);
            const qsizetype at = strings + materialIconFontRead(font, name + 10, 2);
            if (at + size > font.size())
                return false;
            // Unicode and Windows names are UTF-16 big-endian, Macintosh names one byte each.
            const bool wide = platform == 0 || platform == 3;
            const QByteArray old = wide ? materialIconFontWide(from) : from.toByteArray();
            const QByteArray own = wide ? materialIconFontWide(to) : to.toByteArray();
            QByteArray text = font.mid(at, size);
            if (!text.contains(old))
                continue;
            text.replace(old, own);
            font.replace(at, size, text);
            renamed = true;
        }
        return renamed;
    }
    return false;
}

// Turns a back arrow round whenever its button's layout direction changes.
class MaterialBackArrow : public QObject
{
public:
    MaterialBackArrow(QToolButton *button, QColor color, int size)
        : QObject(button)
        , m_color(std::move(color))
        , m_size(size)
    {
        button->installEventFilter(this);
        refresh(button);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            refresh(static_cast<QToolButton *>(watched));
        return false;
    }

private:
    void refresh(QToolButton *button) const
    {
        button->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), m_color, m_size,
                                            button->layoutDirection() == Qt::RightToLeft));
    }

    QColor m_color;
    int m_size;
};
} // namespace

void MaterialIcons::ensureLoaded()
{
    static bool tried = false;
    if (tried)
        return;
    tried = true;
    QFile file(QString::fromLatin1(kMaterialIconFontFile));
    QByteArray font;
    if (file.open(QIODevice::ReadOnly))
        font = file.readAll();
    if (font.isEmpty()) {
        qCWarning(lcKit, "Material Icons font missing (Debian package "
                         "fonts-material-design-icons-iconfont)");
        return;
    }
    if (!renameMaterialIconFamily(font, kMaterialIconFontOwnFamily, QByteArrayView(family))
        || QFontDatabase::addApplicationFontFromData(font) < 0)
        qCWarning(lcKit, "Material Icons font unreadable: %s", kMaterialIconFontFile);
}

bool MaterialIcons::available()
{
    ensureLoaded();
    return Theme::isFamilyInstalled(QString::fromLatin1(family));
}

QFont MaterialIcons::font(int pixelSize)
{
    // Registered at the first icon: a start whose first page shows none does not wait for it.
    ensureLoaded();
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void MaterialIcons::paint(QPainter &painter, const QRectF &rect, const QString &name,
                          const QColor &color, bool mirrored)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(static_cast<int>(qMin(rect.width(), rect.height()))));
    painter.setPen(color);
    QRectF target = rect;
    if (mirrored) {
        painter.translate(rect.center());
        painter.scale(-1, 1);
        painter.translate(-rect.center());
    }
    // The glyph is one ligature; a text layout direction must not reorder its letters.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(target, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap MaterialIcons::pixmap(const QString &name, const QColor &color, int size,
                              qreal devicePixelRatio, bool mirrored)
{
    // Pages set the same few icons again on every state change; drawing one shapes its
    // ligature, so each look is drawn once and shared.
    const QString key = QStringLiteral("material-icon:%1:%2:%3:%4:%5")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio)
                            .arg(mirrored ? 1 : 0);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, size, size), name, color, mirrored);
    painter.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon MaterialIcons::icon(const QString &name, const QColor &color, int size, bool mirrored)
{
    QIcon result;
    result.addPixmap(pixmap(name, color, size, 1.0, mirrored));
    result.addPixmap(pixmap(name, color, size, 2.0, mirrored));
    QColor faded = color;
    faded.setAlphaF(0.38f);
    result.addPixmap(pixmap(name, faded, size, 1.0, mirrored), QIcon::Disabled);
    result.addPixmap(pixmap(name, faded, size, 2.0, mirrored), QIcon::Disabled);
    return result;
}

QToolButton *MaterialIcons::toolButton(const QString &name, const QString &tooltip,
                                       const QColor &color, QWidget *parent, int size)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setProperty(AppStyle::iconButtonProperty, true);
    button->setAttribute(Qt::WA_Hover);
    button->setIcon(icon(name, color, size));
    button->setIconSize(QSize(size, size));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    setToolTip(button, tooltip);
    return button;
}

QToolButton *MaterialIcons::backButton(const QColor &color, QWidget *parent, int size)
{
    QToolButton *button = toolButton(QStringLiteral("arrow_back"), QString(), color, parent, size);
    new MaterialBackArrow(button, color, size);
    return button;
}

void MaterialIcons::setToolTip(QWidget *button, const QString &tooltip)
{
    PlainText::setToolTip(button, tooltip);
    button->setAccessibleName(tooltip);
}
