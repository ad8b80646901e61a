#include "widgets/seasonal/easter_app_bar_painter.h"

#include "widgets/seasonal/seasonal_random.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kAppBarBaseAlpha = 0.35;

QColor appBarColor(const char *hex, double alpha)
{
    QColor color(QString::fromLatin1(hex));
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QPainterPath appBarEar(QPointF start, QPointF c1, QPointF e1, QPointF c2, QPointF e2)
{
    QPainterPath path(start);
    path.quadTo(c1, e1);
    path.quadTo(c2, e2);
    return path;
}

} // namespace

void EasterAppBarPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    SeasonalRandom random(99);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    static const std::array<const char *, 8> eggPalette = {
        "#F06292", "#BA68C8", "#4DD0E1", "#FFCA28", "#D4E157", "#FFB74D", "#E57373", "#4DB6AC"};
    for (int i = 0; i < 14; ++i) {
        const double x = random.u() * (w - 40) + 20;
        const double y = random.u() * (0.6 * h) + 0.3 * h;
        const double m = random.u() * 5 + 6;
        const double r = (random.u() - 0.5) * 0.5;
        p.save();
        p.translate(x, y);
        p.rotate(r * 180.0 / std::numbers::pi);
        p.setPen(Qt::NoPen);
        p.setBrush(appBarColor(eggPalette[i % 8], kAppBarBaseAlpha));
        p.drawEllipse(QPointF(0, 0), m / 2, 1.3 * m / 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(appBarColor("#FFFFFF", kAppBarBaseAlpha * 0.7), 1));
        p.drawLine(QPointF(-0.35 * m, 0), QPointF(0.35 * m, 0));
        p.restore();
    }

    const QColor ear = appBarColor("#FFFFFF", kAppBarBaseAlpha * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(ear);
    p.drawPath(appBarEar({35, h}, {30, h - 28}, {35, h - 25}, {40, h - 22}, {40, h}));
    p.drawPath(appBarEar({45, h}, {44, h - 24}, {48, h - 22}, {52, h - 20}, {50, h}));
    p.setBrush(appBarColor("#F48FB1", kAppBarBaseAlpha * 0.5));
    p.drawPath(appBarEar({36, h}, {33, h - 20}, {36, h - 18}, {38, h - 16}, {38, h}));

    static const std::array<const char *, 3> flowerPalette = {"#FFF176", "#F48FB1", "#FFFFFF"};
    for (int j = 0; j < 6; ++j) {
        const double cx = random.u() * (0.6 * w) + 0.3 * w;
        const double cy = random.u() * (0.6 * h) + 0.2 * h;
        const double r = random.u() * 2 + 2.5;
        p.setBrush(appBarColor(flowerPalette[j % 3], kAppBarBaseAlpha * 0.6));
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * std::numbers::pi * k / 5;
            p.drawEllipse(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)), 0.5 * r, 0.5 * r);
        }
        p.setBrush(appBarColor("#FFC107", kAppBarBaseAlpha * 0.8));
        p.drawEllipse(QPointF(cx, cy), 0.3 * r, 0.3 * r);
    }

    p.setBrush(ear);
    p.drawPath(
        appBarEar({w - 45, h}, {w - 50, h - 26}, {w - 45, h - 23}, {w - 40, h - 20}, {w - 40, h}));
    p.drawPath(
        appBarEar({w - 35, h}, {w - 36, h - 22}, {w - 32, h - 20}, {w - 28, h - 18}, {w - 30, h}));
    p.restore();
}
