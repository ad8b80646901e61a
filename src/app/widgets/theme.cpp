#include "widgets/theme.h"

#include "widgets/material_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QStyleFactory>
#include <QToolTip>

#include <cstdio>

namespace {
QColor themeWithAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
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

    // Disabled controls: the usual 38 % of the text colour on a 12 % tint.
    const QColor disabledText = themeWithAlpha(s.onSurface, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::PlaceholderText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Window, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Base, s.surfaceContainerLow);
    p.setColor(QPalette::Disabled, QPalette::Button, themeWithAlpha(s.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, themeWithAlpha(s.onSurface, 0.12));
    for (auto role : {QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark,
                      QPalette::Shadow, QPalette::AlternateBase, QPalette::ToolTipBase,
                      QPalette::ToolTipText, QPalette::Link, QPalette::LinkVisited,
                      QPalette::BrightText})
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

void Theme::apply()
{
    if (!QFontDatabase::hasFamily(QString::fromLatin1(fontFamily)))
        std::fputs("[Theme] font family Roboto is missing (Debian package fonts-roboto)\n", stderr);
    MaterialIcons::ensureLoaded();

    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    const QPalette p = palette();
    QApplication::setPalette(p);
    QToolTip::setPalette(p);
    QApplication::setFont(font());
}

void Theme::styleButton(QAbstractButton *button, ButtonRole role)
{
    const ColorScheme &s = scheme();
    const QString disabledText = themeWithAlpha(s.onSurface, 0.38).name(QColor::HexArgb);
    const QString disabledFill = themeWithAlpha(s.onSurface, 0.12).name(QColor::HexArgb);
    // Filled looks turn grey when disabled; outlined and text buttons only fade their text.
    const QString disabled =
        (role == ButtonRole::Filled || role == ButtonRole::Tonal)
            ? QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                  .arg(disabledFill, disabledText)
            : QStringLiteral("QPushButton:disabled { color: %1; border-color: %2; }")
                  .arg(disabledText, disabledFill);
    const QString base = QStringLiteral("QPushButton { border-radius: 20px; min-height: 40px; "
                                        "padding: 0 24px; font-weight: 500; ");
    QString sheet;
    switch (role) {
    case ButtonRole::Filled:
        sheet = base
                + QStringLiteral("background: %1; color: white; border: none; }"
                                 "QPushButton:hover { background: %2; }"
                                 "QPushButton:pressed { background: %3; }")
                      .arg(QColor::fromRgb(accentBlue).name(),
                           QColor::fromRgb(accentBlue).darker(108).name(),
                           QColor::fromRgb(accentBlue).darker(118).name());
        break;
    case ButtonRole::Tonal:
        sheet = base
                + QStringLiteral("background: %1; color: %2; border: none; }"
                                 "QPushButton:hover { background: %3; }")
                      .arg(s.secondaryContainer.name(), s.onSecondaryContainer.name(),
                           s.secondaryContainer.darker(106).name());
        break;
    case ButtonRole::Outlined:
        sheet = base
                + QStringLiteral("background: transparent; color: %1; border: 1px solid %2; }"
                                 "QPushButton:hover { background: %3; }")
                      .arg(s.primary.name(), s.outline.name(),
                           themeWithAlpha(s.primary, 0.08).name(QColor::HexArgb));
        break;
    case ButtonRole::Text:
        sheet = QStringLiteral("QPushButton { border-radius: 20px; min-height: 40px; padding: 0 12px; "
                               "font-weight: 500; background: transparent; color: %1; border: none; }"
                               "QPushButton:hover { background: %2; }")
                    .arg(s.primary.name(), themeWithAlpha(s.primary, 0.08).name(QColor::HexArgb));
        break;
    }
    sheet += disabled;
    button->setStyleSheet(sheet);
    button->setCursor(Qt::PointingHandCursor);
}
