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

// The seed colour's scheme, written out: computing it takes the tonal palette's cube roots and
// powers, and those pull a third of a megabyte of the maths library into every start for 32
// colours that never change. A test checks that the table is still the seed's scheme.
const ColorScheme &Theme::scheme()
{
    static const ColorScheme light{
        .primary = QColor::fromRgb(0x0062A2),
        .onPrimary = QColor::fromRgb(0xFFFFFF),
        .primaryContainer = QColor::fromRgb(0xD4E3FF),
        .onPrimaryContainer = QColor::fromRgb(0x001D35),
        .secondary = QColor::fromRgb(0x4F5F78),
        .onSecondary = QColor::fromRgb(0xFFFFFF),
        .secondaryContainer = QColor::fromRgb(0xD4E3FF),
        .onSecondaryContainer = QColor::fromRgb(0x081C31),
        .tertiary = QColor::fromRgb(0x785271),
        .onTertiary = QColor::fromRgb(0xFFFFFF),
        .tertiaryContainer = QColor::fromRgb(0xFFD6F7),
        .onTertiaryContainer = QColor::fromRgb(0x2F0F2B),
        .error = QColor::fromRgb(0xBF0031),
        .onError = QColor::fromRgb(0xFFFFFF),
        .errorContainer = QColor::fromRgb(0xFFDAD8),
        .onErrorContainer = QColor::fromRgb(0x410004),
        .surface = QColor::fromRgb(0xF7F9FF),
        .onSurface = QColor::fromRgb(0x191C21),
        .surfaceVariant = QColor::fromRgb(0xDBE3F1),
        .onSurfaceVariant = QColor::fromRgb(0x404753),
        .surfaceContainerLowest = QColor::fromRgb(0xFFFFFF),
        .surfaceContainerLow = QColor::fromRgb(0xF0F4FB),
        .surfaceContainer = QColor::fromRgb(0xEAEEF5),
        .surfaceContainerHigh = QColor::fromRgb(0xE4E8F0),
        .surfaceContainerHighest = QColor::fromRgb(0xDFE3EA),
        .inverseSurface = QColor::fromRgb(0x2D3036),
        .onInverseSurface = QColor::fromRgb(0xEDF1F8),
        .inversePrimary = QColor::fromRgb(0xA4C9FF),
        .outline = QColor::fromRgb(0x707784),
        .outlineVariant = QColor::fromRgb(0xBFC7D5),
        .shadow = QColor::fromRgb(0x000000),
        .scrim = QColor::fromRgb(0x000000),
    };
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
