#include "widgets/kit/theme.h"

#include "utils/log_categories.h"
#include "widgets/kit/app_style.h"
#include "widgets/kit/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QToolTip>

#include <algorithm>

namespace {
QColor themeWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// `color` at `alpha` laid over `ground`, as one opaque colour.
QColor themeOver(const QColor &color, qreal alpha, const QColor &ground)
{
    const auto mix = [alpha](int top, int bottom) {
        return qRound(top * alpha + bottom * (1.0 - alpha));
    };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()),
                  mix(color.blue(), ground.blue()));
}
} // namespace

const ColorScheme &Theme::scheme()
{
    static const ColorScheme light = ColorScheme::light(QColor::fromRgb(seedColor));
    return light;
}

QPalette Theme::palette()
{
    const ColorScheme &s = scheme();
    QPalette p;
    auto both = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    };
    both(QPalette::Window, s.surface);
    both(QPalette::WindowText, s.onSurface);
    both(QPalette::Base, s.surfaceContainerLowest);
    both(QPalette::AlternateBase, s.surfaceContainerLow);
    both(QPalette::Text, s.onSurface);
    both(QPalette::Button, s.surfaceContainerLow);
    both(QPalette::ButtonText, s.onSurface);
    both(QPalette::BrightText, s.onError);
    both(QPalette::Highlight, s.primary);
    both(QPalette::HighlightedText, s.onPrimary);
    both(QPalette::Link, s.primary);
    both(QPalette::LinkVisited, s.tertiary);
    both(QPalette::ToolTipBase, s.inverseSurface);
    both(QPalette::ToolTipText, s.onInverseSurface);
    both(QPalette::PlaceholderText, s.onSurfaceVariant);
    both(QPalette::Light, s.surfaceContainerLowest);
    both(QPalette::Midlight, s.surfaceContainerHigh);
    both(QPalette::Mid, s.outlineVariant);
    both(QPalette::Dark, s.outline);
    both(QPalette::Shadow, themeWithAlpha(s.shadow, 0.3));

    // Disabled controls: the usual 38 % of the text colour on a 12 % tint, worked out over the
    // surface as opaque colours. Fusion draws a translucent button or field colour into its
    // gradients and cached bevels, where it ends up black.
    const QColor disabledText = themeOver(s.onSurface, 0.38, s.surface);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::PlaceholderText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, disabledText);
    const QColor disabledTint = themeOver(s.onSurface, 0.12, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Window, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Base, s.surfaceContainerLow);
    p.setColor(QPalette::Disabled, QPalette::Button, disabledTint);
    p.setColor(QPalette::Disabled, QPalette::Highlight, disabledTint);
    for (auto role :
         {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow,
          QPalette::AlternateBase, QPalette::ToolTipBase, QPalette::ToolTipText, QPalette::Link,
          QPalette::LinkVisited, QPalette::BrightText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    return p;
}

QFont Theme::font(qreal scale, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(fontFamily));
    f.setPointSizeF(bodyPointSize * scale);
    f.setWeight(weight);
    return f;
}

bool Theme::isFamilyInstalled(const QString &family)
{
    // A family from more than one foundry is listed as "Name [Foundry]", once per foundry.
    const QString withFoundry = family + QStringLiteral(" [");
    const QStringList installed = QFontDatabase::families();
    return std::any_of(installed.cbegin(), installed.cend(), [&](const QString &name) {
        return name.compare(family, Qt::CaseInsensitive) == 0
               || name.startsWith(withFoundry, Qt::CaseInsensitive);
    });
}

void Theme::apply()
{
    if (!isFamilyInstalled(QString::fromLatin1(fontFamily)))
        qCWarning(lcKit, "font family Roboto is missing (Debian package fonts-roboto)");

    QApplication::setStyle(new AppStyle());
    const QPalette p = palette();
    QApplication::setPalette(p);
    QToolTip::setPalette(p);
    QApplication::setFont(font());
    FocusRing::install();
}

void Theme::setItalicText(QLabel *label, const QString &text)
{
    QFont font = label->font();
    font.setItalic(true);
    const QFontMetrics italic(font);
    bool covered = true;
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isSpace(c) && !italic.inFontUcs4(c)) {
            covered = false;
            break;
        }
    }
    font.setItalic(covered);
    label->setFont(font);
    label->setText(text);
}

void Theme::setOnBrandChip(QLabel *label, const QColor &text)
{
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(0, 0, 0, 72); border-radius: 6px;"
                       " padding: 2px 6px; }")
            .arg(text.name()));
}

void Theme::styleButton(QAbstractButton *button, ButtonRole role)
{
    // AppStyle draws the look; the property tells it which one.
    button->setProperty(AppStyle::buttonRoleProperty, int(role));
    button->setFont(font(1.0, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_Hover);
    button->update();
}
