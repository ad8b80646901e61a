// Disabled controls keep opaque colours: Fusion draws a translucent button or field colour into
// its gradients, where it turns black (a black bar over a disabled field's value).
#include "widgets/kit/theme.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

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
