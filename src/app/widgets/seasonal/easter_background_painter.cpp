#include "widgets/seasonal/easter_background_painter.h"

#include "widgets/seasonal/seasonal_random.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

QColor easterAlpha(const char *hex, double alpha)
{
    QColor color(QString::fromLatin1(hex));
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor easterAlpha(Qt::GlobalColor base, double alpha)
{
    QColor color(base);
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

void easterFillOval(QPainter &p, const QColor &color, QPointF centre, double width, double height)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, width / 2, height / 2);
}

void easterFillCircle(QPainter &p, const QColor &color, QPointF centre, double radius)
{
    easterFillOval(p, color, centre, 2 * radius, 2 * radius);
}

void easterFillPath(QPainter &p, const QColor &color, const QPainterPath &path)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

QPen easterStroke(const QColor &color, double width, bool roundEnds = false)
{
    QPen pen(color, width);
    pen.setCapStyle(roundEnds ? Qt::RoundCap : Qt::FlatCap);
    return pen;
}

void drawSky(QPainter &p, double w, double h, bool dark)
{
    QLinearGradient gradient(0, 0, 0, h / 2);
    const QColor top = dark ? easterAlpha("#1A237E", 0.15) : easterAlpha("#B3E5FC", 0.25);
    QColor clear = top;
    clear.setAlphaF(0);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, clear);
    p.fillRect(QRectF(0, 0, w, h / 2), gradient);
}

void drawClouds(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    const QColor paint = dark ? easterAlpha("#757575", 0.12) : easterAlpha(Qt::white, 0.35);
    for (int i = 0; i < 4; ++i) {
        const double x = random.u() * (w - 100) + 50;
        const double y = random.u() * (0.2 * h) + 20;
        const double s = random.u() * 0.6 + 0.7;
        p.save();
        p.translate(x, y);
        p.scale(s, s);
        easterFillOval(p, paint, {0, 0}, 60, 25);
        easterFillOval(p, paint, {-20, -8}, 40, 22);
        easterFillOval(p, paint, {18, -6}, 45, 20);
        p.restore();
    }
}

template <typename Height> QPainterPath hillPath(double w, double h, Height height)
{
    QPainterPath path(QPointF(0, h));
    for (double x = 0; x <= w; x += 15)
        path.lineTo(x, height(x));
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

QColor mixColors(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

void drawGrass(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    easterFillPath(p, dark ? easterAlpha("#1B5E20", 0.25) : easterAlpha("#66BB6A", 0.35),
                   hillPath(w, h, [h](double x) {
                       return h - 40 - 12 * std::sin(0.04 * x) - 6 * std::sin(0.08 * x);
                   }));
    easterFillPath(p, dark ? easterAlpha("#2E7D32", 0.2) : easterAlpha("#4CAF50", 0.3),
                   hillPath(w, h, [h](double x) {
                       return h - 25 - 8 * std::sin(0.06 * x + 1) - 5 * std::sin(0.03 * x);
                   }));
    const QColor from(QString::fromLatin1(dark ? "#388E3C" : "#4CAF50"));
    const QColor to(QString::fromLatin1(dark ? "#4CAF50" : "#388E3C"));
    const double alpha = dark ? 0.3 : 0.4;
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 80; ++i) {
        const double bx = random.u() * w;
        const double k = random.u() * 25 + 15;
        const double j = (random.u() - 0.5) * 15;
        const double t = random.u();
        const double by = h - 30 - 12 * std::sin(0.04 * bx);
        QColor color = mixColors(from, to, t);
        color.setAlphaF(static_cast<float>(alpha));
        p.setPen(easterStroke(color, 2, true));
        QPainterPath blade(QPointF(bx, by));
        blade.quadTo(bx + j, by - 0.6 * k, bx + 0.3 * j, by - k);
        p.drawPath(blade);
    }
}

void drawSingleEgg(QPainter &p, SeasonalRandom &random, int n, const QColor &base, QPointF centre,
                   double opacity, double s)
{
    const double r = (random.u() - 0.5) * 0.5;
    const double g = 1.35 * s;
    p.save();
    p.translate(centre);
    p.rotate(r * 180.0 / std::numbers::pi);
    easterFillOval(p, easterAlpha(Qt::black, 0.08), {2, 0.1 * g}, 1.1 * s, 0.3 * g);
    QColor shell = base;
    shell.setAlphaF(static_cast<float>(opacity));
    easterFillOval(p, shell, {0, 0}, s, g);
    easterFillOval(p, easterAlpha(Qt::white, 0.5 * opacity), {-0.15 * s, -0.2 * g}, 0.25 * s,
                   0.2 * g);

    const QColor decoration = easterAlpha(Qt::white, 0.8 * opacity);
    p.setBrush(Qt::NoBrush);
    p.setPen(easterStroke(decoration, 1.5));
    switch (n % 5) {
    case 0:
        p.drawLine(QPointF(-0.38 * s, -0.15 * g), QPointF(0.38 * s, -0.15 * g));
        p.drawLine(QPointF(-0.35 * s, 0.1 * g), QPointF(0.35 * s, 0.1 * g));
        break;
    case 1:
        for (int k = 0; k < 4; ++k) {
            const double a = k * std::numbers::pi / 2;
            easterFillCircle(p, decoration, {0.2 * s * std::cos(a), 0.15 * g * std::sin(a)}, 1.8);
        }
        break;
    case 2: {
        QPainterPath zigzag(QPointF(-0.35 * s, 0));
        double pos = -0.35 * s;
        while (pos < 0.35 * s) {
            zigzag.lineTo(pos + 0.07 * s, -0.08 * g);
            pos += 0.14 * s;
            zigzag.lineTo(pos, 0);
        }
        p.drawPath(zigzag);
        break;
    }
    case 3:
        p.drawLine(QPointF(-0.2 * s, -0.2 * g), QPointF(0.2 * s, 0.2 * g));
        p.drawLine(QPointF(0.2 * s, -0.2 * g), QPointF(-0.2 * s, 0.2 * g));
        break;
    default:
        for (int k = 0; k < 6; ++k) {
            const double a = k * std::numbers::pi / 3;
            easterFillCircle(p, decoration, {0.22 * s * std::cos(a), 0.18 * g * std::sin(a)}, 1.3);
        }
        break;
    }
    QColor outline = base;
    outline.setAlphaF(static_cast<float>(0.7 * opacity));
    p.setBrush(Qt::NoBrush);
    p.setPen(easterStroke(outline, 1));
    p.drawEllipse(QPointF(0, 0), s / 2, g / 2);
    p.restore();
}

void drawEasterEggs(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    static const std::array<const char *, 10> palette = {"#EC407A", "#AB47BC", "#42A5F5", "#26A69A",
                                                         "#FFC107", "#FFA726", "#EF5350", "#5C6BC0",
                                                         "#26C6DA", "#CDDC39"};
    const double d = dark ? 0.3 : 0.45;
    for (int n = 0; n < 20; ++n) {
        const double x = random.u() * (w - 40) + 20;
        const double y = random.u() * (0.2 * h) + 0.72 * h;
        const double s = random.u() * 8 + 10;
        drawSingleEgg(p, random, n, QColor(QString::fromLatin1(palette[n % 10])), {x, y}, d, s);
    }
    for (int i = 0; i < 8; ++i) {
        const double x = random.u() * (w - 80) + 40;
        const double y = random.u() * (0.45 * h) + 0.1 * h;
        const double s = random.u() * 6 + 8;
        drawSingleEgg(p, random, 20 + i, QColor(QString::fromLatin1(palette[(i + 3) % 10])), {x, y},
                      0.7 * d, s);
    }
}

void drawFlowers(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    static const std::array<const char *, 6> palette = {"#F06292", "#FFEE58", "#BA68C8",
                                                        "#FFB74D", "#E57373", "#FFFFFF"};
    const double a = dark ? 0.3 : 0.45;
    for (int i = 0; i < 18; ++i) {
        const double cx = random.u() * (w - 30) + 15;
        const double cy = random.u() * (0.4 * h) + 0.45 * h;
        const double petal = random.u() * 5 + 4;
        const double stemLength = random.u() * 20 + 18;
        const double bend = (random.u() - 0.5) * 8;

        p.setBrush(Qt::NoBrush);
        p.setPen(easterStroke(easterAlpha("#43A047", 0.8 * a), 1.8, true));
        QPainterPath stem(QPointF(cx, cy));
        stem.quadTo(cx + bend, cy + 0.6 * stemLength, cx, cy + stemLength);
        p.drawPath(stem);

        if (i % 2 == 0) {
            const double ly = cy + 0.4 * stemLength;
            QPainterPath leaf(QPointF(cx, ly));
            leaf.quadTo(cx + 8, ly - 4, cx + 12, ly);
            leaf.quadTo(cx + 8, ly + 3, cx, ly);
            easterFillPath(p, easterAlpha("#4CAF50", 0.7 * a), leaf);
        }

        const int count = 5 + i % 3;
        const QColor petalColor = easterAlpha(palette[i % 6], a);
        for (int j = 0; j < count; ++j) {
            const double angle = 2 * std::numbers::pi * j / count + 0.2 * random.u();
            easterFillOval(p, petalColor,
                           {cx + petal * std::cos(angle), cy + petal * std::sin(angle)},
                           0.8 * petal, 1.1 * petal);
        }
        easterFillCircle(p, easterAlpha("#FFB300", 1.2 * a), {cx, cy}, 0.4 * petal);
    }
}

QPainterPath easterEarPath(QPointF start, QPointF c1, QPointF e1, QPointF c2, QPointF e2)
{
    QPainterPath path(start);
    path.quadTo(c1, e1);
    path.quadTo(c2, e2);
    return path;
}

void drawBunnies(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    const double a = dark ? 0.25 : 0.35;
    const QColor body = dark ? easterAlpha("#E0E0E0", a) : easterAlpha("#9E9E9E", a);
    const QColor pink = easterAlpha("#F48FB1", 0.8 * a);
    for (int i = 0; i < 5; ++i) {
        const double x = random.u() * (w - 100) + 50;
        const double y = random.u() * (0.25 * h) + 0.6 * h;
        const double s = random.u() * 0.5 + 0.8;
        const bool mirrored = random.coin() == 1;
        p.save();
        p.translate(x, y);
        p.scale(mirrored ? -s : s, s);
        easterFillOval(p, body, {0, 0}, 28, 22);
        easterFillOval(p, easterAlpha(Qt::white, 0.6 * a), {2, 2}, 16, 14);
        easterFillCircle(p, body, {16, -8}, 11);
        easterFillPath(p, body,
                       easterEarPath({11, -16}, {8, -42}, {14, -40}, {18, -38}, {15, -16}));
        easterFillPath(p, pink,
                       easterEarPath({12, -18}, {10, -36}, {14, -35}, {16, -34}, {14, -18}));
        easterFillPath(p, body,
                       easterEarPath({17, -16}, {18, -40}, {24, -38}, {28, -36}, {21, -16}));
        easterFillPath(p, pink,
                       easterEarPath({18, -18}, {19, -35}, {23, -34}, {26, -33}, {20, -18}));
        easterFillCircle(p, easterAlpha(Qt::white, 0.9 * a), {-15, -2}, 6);
        easterFillCircle(p, easterAlpha(Qt::black, 1.5 * a), {20, -10}, 2.5);
        easterFillCircle(p, easterAlpha(Qt::white, 1.2 * a), {19.5, -11}, 1);
        easterFillOval(p, easterAlpha("#F06292", 1.2 * a), {25, -7}, 3.5, 2.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(easterStroke(easterAlpha("#757575", 0.8 * a), 0.8));
        p.drawLine(QPointF(25, -6), QPointF(36, -9));
        p.drawLine(QPointF(25, -5), QPointF(35, -4));
        p.drawLine(QPointF(25, -7), QPointF(35, -12));
        easterFillOval(p, body, {10, 10}, 8, 5);
        p.restore();
    }
}

void drawButterflies(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    static const std::array<const char *, 5> palette = {"#64B5F6", "#F06292", "#FFD54F", "#BA68C8",
                                                        "#FFB74D"};
    const double a = dark ? 0.25 : 0.4;
    for (int i = 0; i < 7; ++i) {
        const double x = random.u() * (w - 60) + 30;
        const double y = random.u() * (0.55 * h) + 20;
        const double t = random.u() * 5 + 6;
        const double r = (random.u() - 0.5) * 0.6;
        const QColor wing = easterAlpha(palette[i % 5], a);
        p.save();
        p.translate(x, y);
        p.rotate(r * 180.0 / std::numbers::pi);
        easterFillOval(p, wing, {-0.8 * t, -0.4 * t}, 1.5 * t, t);
        easterFillOval(p, wing, {0.8 * t, -0.4 * t}, 1.5 * t, t);
        easterFillOval(p, wing, {-0.6 * t, 0.3 * t}, 1.1 * t, 0.7 * t);
        easterFillOval(p, wing, {0.6 * t, 0.3 * t}, 1.1 * t, 0.7 * t);
        easterFillCircle(p, easterAlpha(Qt::white, 0.6 * a), {-0.7 * t, -0.3 * t}, 0.2 * t);
        easterFillCircle(p, easterAlpha(Qt::white, 0.6 * a), {0.7 * t, -0.3 * t}, 0.2 * t);
        p.setBrush(Qt::NoBrush);
        p.setPen(easterStroke(easterAlpha("#6D4C41", 1.2 * a), 2, true));
        p.drawLine(QPointF(0, -0.6 * t), QPointF(0, 0.5 * t));
        p.setPen(easterStroke(easterAlpha("#6D4C41", a), 0.8));
        p.drawLine(QPointF(0, -0.6 * t), QPointF(-0.4 * t, -t));
        p.drawLine(QPointF(0, -0.6 * t), QPointF(0.4 * t, -t));
        easterFillCircle(p, easterAlpha("#6D4C41", a), {-0.4 * t, -t}, 1.2);
        easterFillCircle(p, easterAlpha("#6D4C41", a), {0.4 * t, -t}, 1.2);
        p.restore();
    }
}

void drawChicks(QPainter &p, SeasonalRandom &random, double w, double h, bool dark)
{
    const double a = dark ? 0.25 : 0.4;
    for (int i = 0; i < 3; ++i) {
        const double x = random.u() * (w - 160) + 80;
        const double y = random.u() * (0.15 * h) + 0.7 * h;
        const double s = random.u() * 0.4 + 0.7;
        const bool mirrored = random.coin() == 1;
        p.save();
        p.translate(x, y);
        p.scale(mirrored ? -s : s, s);
        const QColor body = easterAlpha("#FFEE58", a);
        easterFillCircle(p, body, {0, 0}, 10);
        easterFillCircle(p, body, {9, -10}, 7.5);
        easterFillPath(p, easterAlpha("#FDD835", 0.8 * a),
                       easterEarPath({-4, -2}, {-14, 0}, {-12, 6}, {-8, 8}, {-2, 4}));
        easterFillCircle(p, easterAlpha(Qt::black, 1.5 * a), {12, -12}, 1.8);
        QPainterPath beak(QPointF(15, -9));
        beak.lineTo(20, -8);
        beak.lineTo(15, -7);
        beak.closeSubpath();
        easterFillPath(p, easterAlpha("#FB8C00", 1.2 * a), beak);
        p.setBrush(Qt::NoBrush);
        p.setPen(easterStroke(easterAlpha("#FF9800", a), 1.5));
        p.drawLine(QPointF(-2, 9), QPointF(-4, 15));
        p.drawLine(QPointF(-4, 15), QPointF(-8, 15));
        p.drawLine(QPointF(3, 9), QPointF(5, 15));
        p.drawLine(QPointF(5, 15), QPointF(1, 15));
        p.restore();
    }
}

} // namespace

void EasterBackgroundPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    SeasonalRandom random(42);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawSky(painter, w, h, m_dark);
    drawClouds(painter, random, w, h, m_dark);
    drawGrass(painter, random, w, h, m_dark);
    drawEasterEggs(painter, random, w, h, m_dark);
    drawFlowers(painter, random, w, h, m_dark);
    drawBunnies(painter, random, w, h, m_dark);
    drawButterflies(painter, random, w, h, m_dark);
    drawChicks(painter, random, w, h, m_dark);
    painter.restore();
}
