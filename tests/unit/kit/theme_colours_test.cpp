// Disabled controls keep opaque colours: Fusion draws a translucent button or field colour into
// its gradients, where it turns black (a black bar over a disabled field's value).
#include "widgets/kit/color_scheme.h"
#include "widgets/kit/theme.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The app's colours are written out as a table; they must stay the seed colour's scheme.
TEST(ThemeColours, TheAppsSchemeIsTheSeedColoursScheme)
{
    const ColorScheme computed = ColorScheme::light(QColor::fromRgb(Theme::seedColor));
    const ColorScheme &written = Theme::scheme();
    const std::pair<const char *, QColor ColorScheme::*> roles[] = {
        {"primary", &ColorScheme::primary},
        {"onPrimary", &ColorScheme::onPrimary},
        {"primaryContainer", &ColorScheme::primaryContainer},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer},
        {"secondary", &ColorScheme::secondary},
        {"onSecondary", &ColorScheme::onSecondary},
        {"secondaryContainer", &ColorScheme::secondaryContainer},
        {"onSecondaryContainer", &ColorScheme::onSecondaryContainer},
        {"tertiary", &ColorScheme::tertiary},
        {"onTertiary", &ColorScheme::onTertiary},
        {"tertiaryContainer", &ColorScheme::tertiaryContainer},
        {"onTertiaryContainer", &ColorScheme::onTertiaryContainer},
        {"error", &ColorScheme::error},
        {"onError", &ColorScheme::onError},
        {"errorContainer", &ColorScheme::errorContainer},
        {"onErrorContainer", &ColorScheme::onErrorContainer},
        {"surface", &ColorScheme::surface},
        {"onSurface", &ColorScheme::onSurface},
        {"surfaceVariant", &ColorScheme::surfaceVariant},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant},
        {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow},
        {"surfaceContainer", &ColorScheme::surfaceContainer},
        {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh},
        {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest},
        {"inverseSurface", &ColorScheme::inverseSurface},
        {"onInverseSurface", &ColorScheme::onInverseSurface},
        {"inversePrimary", &ColorScheme::inversePrimary},
        {"outline", &ColorScheme::outline},
        {"outlineVariant", &ColorScheme::outlineVariant},
        {"shadow", &ColorScheme::shadow},
        {"scrim", &ColorScheme::scrim},
    };
    static_assert(sizeof(roles) / sizeof(roles[0]) * sizeof(QColor) == sizeof(ColorScheme),
                  "every role of the scheme is in the table");
    for (const auto &[name, role] : roles) {
        SCOPED_TRACE(name);
        EXPECT_EQ((written.*role).name(QColor::HexArgb), (computed.*role).name(QColor::HexArgb));
        EXPECT_EQ(written.*role, computed.*role);
    }
}

TEST(ThemeColours, DisabledColoursAreOpaque)
{
    const QPalette palette = Theme::palette();
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
          QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText,
          QPalette::PlaceholderText}) {
        SCOPED_TRACE(int(role));
        EXPECT_EQ(palette.color(QPalette::Disabled, role).alpha(), 255);
    }
}

TEST(ThemeColours, ADisabledBoxAndButtonShowTheirValueOnALightGround)
{
    Theme::apply();
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *box = new QComboBox();
    box->addItem(QStringLiteral("15. des Monats"));
    box->setEnabled(false);
    auto *open = new QPushButton(QStringLiteral("Öffnen"));
    open->setEnabled(false);
    column->addWidget(box);
    column->addWidget(open);
    page.resize(300, 120);
    page.show();
    for (QWidget *control : {static_cast<QWidget *>(box), static_cast<QWidget *>(open)}) {
        SCOPED_TRACE(control->metaObject()->className());
        const QImage shot = control->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (QColor(shot.pixel(x, y)).lightness() < 60)
                    ++dark;
            }
        }
        EXPECT_LT(dark, shot.width() * shot.height() / 10) << "no black bar";
    }
}

} // namespace
