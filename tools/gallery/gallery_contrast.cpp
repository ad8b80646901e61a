#include "gallery_contrast.h"

#include "widgets/kit/material_icons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <private/qfontengine_p.h>
#include <private/qpaintengine_raster_p.h>
#include <private/qpainter_p.h>
#include <private/qstatictext_p.h>
#include <private/qtextengine_p.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One text as the window draws it, in the window's pixels.
struct ContrastText
{
    QRectF rect;
    QColor pen;
    QFont font;
    QString text;
    // The widget whose painting drew it.
    QPointer<QWidget> widget;
};

// Notes which widget paints while the window renders: each gets its paint event in turn.
class ContrastPainterWatch : public QObject
{
public:
    ContrastPainterWatch() { qApp->installEventFilter(this); }
    ~ContrastPainterWatch() override { qApp->removeEventFilter(this); }

    QWidget *current() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_current = static_cast<QWidget *>(watched);
        return false;
    }

private:
    QPointer<QWidget> m_current;
};

bool contrastIsText(const QFontEngine *engine)
{
    if (!engine || engine->glyphFormat == QFontEngine::Format_ARGB)
        return false;
    return !engine->fontDef.families.contains(QString::fromLatin1(MaterialIcons::family));
}

// Spaces, marks of direction and the like leave no ink.
bool contrastHasInk(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return !c.isSpace() && c.category() != QChar::Other_Format && c.isPrint();
    });
}

// The raster engine of an image, except that it leaves out every text and notes it instead.
class ContrastTextlessEngine : public QRasterPaintEngine
{
public:
    ContrastTextlessEngine(QPaintDevice *device, std::vector<ContrastText> *texts,
                           const ContrastPainterWatch *watch)
        : QRasterPaintEngine(device)
        , m_texts(texts)
        , m_watch(watch)
    {}

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const auto &ti = static_cast<const QTextItemInt &>(item);
        if (!contrastIsText(ti.fontEngine)) {
            // Icons and emoji stay in the picture: only text is measured.
            QRasterPaintEngine::drawTextItem(p, item);
            return;
        }
        if (!contrastHasInk(item.text()))
            return;
        const QRectF local(p.x(), p.y() - item.ascent(), item.width(),
                           item.ascent() + item.descent());
        note(local, item.font(), item.text());
    }

    void drawStaticTextItem(QStaticTextItem *item) override
    {
        QFontEngine *engine = item->fontEngine();
        if (!contrastIsText(engine)) {
            QRasterPaintEngine::drawStaticTextItem(item);
            return;
        }
        if (item->numGlyphs <= 0)
            return;
        qreal left = item->glyphPositions[0].x.toReal();
        qreal right = left;
        for (int i = 0; i < item->numGlyphs; ++i) {
            const qreal x = item->glyphPositions[i].x.toReal();
            left = std::min(left, x);
            right = std::max(right, x + engine->boundingBox(item->glyphs[i]).width.toReal());
        }
        const qreal baseline = item->glyphPositions[0].y.toReal();
        const QRectF local(left, baseline - engine->ascent().toReal(), right - left,
                           (engine->ascent() + engine->descent()).toReal());
        // A run of glyphs without its characters: named by its place in the report.
        note(local, item->font, QStringLiteral("(glyphs)"));
    }

private:
    void note(const QRectF &local, const QFont &font, const QString &text)
    {
        const QPainterState *painter = state();
        QColor pen = painter->pen.color();
        pen.setAlphaF(pen.alphaF() * float(painter->opacity));
        m_texts->push_back({painter->matrix.mapRect(local), pen, font, text, m_watch->current()});
    }

    std::vector<ContrastText> *m_texts;
    const ContrastPainterWatch *m_watch;
};

class ContrastTextlessImage : public QImage
{
public:
    ContrastTextlessImage(QSize size, std::vector<ContrastText> *texts,
                          const ContrastPainterWatch *watch)
        : QImage(size, QImage::Format_ARGB32_Premultiplied)
        , m_engine(std::make_unique<ContrastTextlessEngine>(this, texts, watch))
    {}

    QPaintEngine *paintEngine() const override { return m_engine.get(); }

private:
    std::unique_ptr<ContrastTextlessEngine> m_engine;
};

double contrastChannel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double contrastLuminance(const QColor &color)
{
    return 0.2126 * contrastChannel(color.red()) + 0.7152 * contrastChannel(color.green())
           + 0.0722 * contrastChannel(color.blue());
}

QColor contrastOver(const QColor &top, const QColor &ground)
{
    const double a = top.alphaF();
    const auto mix = [a](int t, int g) { return int(std::lround(t * a + g * (1.0 - a))); };
    return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()),
                  mix(top.blue(), ground.blue()));
}

// Whether `shown` lies on the way from `ground` to `ink`: a glyph's edge mixes the two, and
// anything else means something was drawn over the text.
bool contrastOnTheWay(const QColor &shown, const QColor &ground, const QColor &ink)
{
    const double d[3] = {double(ink.red() - ground.red()), double(ink.green() - ground.green()),
                         double(ink.blue() - ground.blue())};
    const double v[3] = {double(shown.red() - ground.red()), double(shown.green() - ground.green()),
                         double(shown.blue() - ground.blue())};
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (length < 1.0)
        return true;
    const double s = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / length;
    if (s < -0.05 || s > 1.05)
        return false;
    double off = 0.0;
    for (int i = 0; i < 3; ++i)
        off += (v[i] - s * d[i]) * (v[i] - s * d[i]);
    return std::sqrt(off) <= 12.0;
}

// Whether the text is out of sight or out of use: another widget lies over it (an open
// dialog, its dimming layer), or its widget is disabled.
bool contrastCovered(QWidget *window, const ContrastText &text, const QPoint &point)
{
    QWidget *painter = text.widget;
    if (!painter)
        return false;
    if (!painter->isEnabled())
        return true;
    // On top is the painting widget, one of its children, or (where it lets the mouse through)
    // one of its parents.
    QWidget *top = window->childAt(point);
    if (!top || top == painter || painter->isAncestorOf(top) || top->isAncestorOf(painter))
        return false;
    return true;
}

// The painting widget and the nearest widgets of the app's own classes around it, so a line of
// the report leads to its source ("QLabel in WizardTextField in WizardStufe1aScreen").
QString contrastWidgetName(const ContrastText &text)
{
    QWidget *widget = text.widget;
    if (!widget)
        return QStringLiteral("-");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    int owners = 0;
    for (QWidget *up = widget->parentWidget(); up && owners < 2; up = up->parentWidget()) {
        const QString type = QString::fromLatin1(up->metaObject()->className());
        if (type.startsWith(QLatin1Char('Q')))
            continue;
        name += QStringLiteral(" in ") + type;
        ++owners;
    }
    return name;
}

} // namespace

double GalleryContrast::ratio(const QColor &a, const QColor &b)
{
    const double la = contrastLuminance(a);
    const double lb = contrastLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<GalleryContrast::Finding> GalleryContrast::check(QWidget *window, const QImage &shown)
{
    std::vector<ContrastText> texts;
    const QImage withText = shown.convertToFormat(QImage::Format_ARGB32);
    ContrastPainterWatch watch;
    ContrastTextlessImage textless(withText.size(), &texts, &watch);
    textless.setDevicePixelRatio(withText.devicePixelRatio());
    textless.fill(Qt::transparent);
    window->render(&textless);
    const QImage ground = textless.convertToFormat(QImage::Format_ARGB32);

    std::vector<Finding> findings;
    QSet<QString> seen;
    for (const ContrastText &text : texts) {
        QRect area = text.rect.toAlignedRect() & withText.rect();
        // Only what the painting widget shows: its parents (a scroll area's viewport) clip it,
        // and pixels beyond belong to other texts.
        for (QWidget *widget = text.widget; widget && widget != window;
             widget = widget->parentWidget())
            area &= QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (area.isEmpty())
            continue;
        // The text's pixels: where it changed what lies under it.
        struct Pixel
        {
            QColor shown;
            QColor ground;
            double luminance;
        };
        std::vector<Pixel> pixels;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(withText.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(ground.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (a[x] != b[x])
                    pixels.push_back({QColor::fromRgb(a[x]), QColor::fromRgb(b[x]),
                                      contrastLuminance(QColor::fromRgb(b[x]))});
            }
        }
        if (pixels.empty() || contrastCovered(window, text, area.center()))
            continue;
        // The background: the middle one of the pixels under the glyphs.
        std::vector<Pixel> byGround = pixels;
        std::nth_element(byGround.begin(), byGround.begin() + qsizetype(byGround.size() / 2),
                         byGround.end(),
                         [](const Pixel &l, const Pixel &r) { return l.luminance < r.luminance; });
        const QColor background = byGround[byGround.size() / 2].ground;
        // The ink as shown: the pixel that stands out most from what lies under it.
        const Pixel *strongest = &pixels.front();
        double measured = 0.0;
        for (const Pixel &pixel : pixels) {
            const double r = ratio(pixel.shown, pixel.ground);
            if (r > measured) {
                measured = r;
                strongest = &pixel;
            }
        }
        // The pen over the background, unless something lies over the text (a dimming layer,
        // a translucent panel): then the ink as shown. Glyph edges only ever mix pen and
        // background, so they never count against the text.
        const QColor pen = contrastOver(text.pen, strongest->ground);
        QColor ink = strongest->shown;
        double value = measured;
        if (contrastOnTheWay(strongest->shown, strongest->ground, pen)) {
            ink = contrastOver(text.pen, background);
            value = ratio(ink, background);
        }
        const qreal pixelSize = text.font.pixelSize() > 0
                                    ? text.font.pixelSize()
                                    : text.font.pointSizeF() * window->logicalDpiY() / 72.0;
        const bool large = pixelSize >= 24.0 || text.font.weight() >= QFont::Bold;
        const double wanted = large ? 3.0 : 4.5;
        if (value >= wanted)
            continue;
        Finding finding{
            text.text.simplified(), contrastWidgetName(text), ink, background, value, wanted};
        const QString key =
            QStringLiteral("%1|%2|%3|%4")
                .arg(finding.text, finding.ink.name(), finding.ground.name(), finding.widget);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        findings.push_back(finding);
    }
    std::sort(findings.begin(), findings.end(),
              [](const Finding &l, const Finding &r) { return l.ratio < r.ratio; });
    return findings;
}
