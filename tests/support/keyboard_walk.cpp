#include "support/keyboard_walk.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

double keyboardWalkLuminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
           + 0.0722 * channel(qBlue(rgb));
}

} // namespace

namespace KeyboardWalk {

bool activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

QList<QWidget *> tabChain(QWidget *window, int limit)
{
    QList<QWidget *> chain;
    for (int press = 0; press < limit; ++press) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || chain.contains(now))
            break;
        chain.append(now);
    }
    return chain;
}

int markPixels(QWidget *window, QWidget *control)
{
    control->setFocus(Qt::TabFocusReason);
    const QImage focused = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    control->clearFocus();
    const QImage plain = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    control->setFocus(Qt::TabFocusReason);
    int count = 0;
    for (int y = 0; y < focused.height() && y < plain.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(focused.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
        for (int x = 0; x < focused.width() && x < plain.width(); ++x) {
            if (a[x] == b[x])
                continue;
            const double la = keyboardWalkLuminance(a[x]);
            const double lb = keyboardWalkLuminance(b[x]);
            if ((std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= 3.0)
                ++count;
        }
    }
    return count;
}

int perimeter(const QWidget *control)
{
    return 2 * (control->width() + control->height());
}

} // namespace KeyboardWalk
