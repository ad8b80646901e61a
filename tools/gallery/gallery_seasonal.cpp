// The Easter decorations of April: the meadow over a page and the app bar's decoration.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/welcome_screen.h"
#include "utils/clock.h"
#include "widgets/seasonal/easter_app_bar_painter.h"
#include "widgets/seasonal/easter_scene_layer.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The dashboard's app bar colour with the decoration behind a title.
class GalleryEasterBar : public QWidget
{
public:
    GalleryEasterBar() { setFixedHeight(70); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(QStringLiteral("#4A90D9")));
        EasterAppBarPainter().paint(painter, QSizeF(size()));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("KALVORO e.V"));
    }
};

} // namespace

GALLERY_ENTRY(seasonalEaster, "seasonal_easter_april")
{
    auto *page = new QWidget();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new GalleryEasterBar());
    auto *content = new QWidget();
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(scene.text({{"de", "Inhalt der Seite"}, {"en", "Page content"}})), 0,
                    0, Qt::AlignCenter);
    grid->addWidget(new EasterSceneLayer(), 0, 0);
    column->addWidget(content, 1);
    scene.push(page);
}

GALLERY_ENTRY(seasonalWelcome, "seasonal_welcome_april")
{
    // The welcome page as it looks in April: the season is read when the welcome view is
    // built, after the page's start sequence.
    Clock::setFixed(QDateTime(QDate(Clock::now().date().year(), 4, 10), QTime(10, 0)));
    scene.push(new WelcomeScreen());
    scene.settle(std::chrono::milliseconds(100));
}

GALLERY_ENTRY(seasonalDashboard, "seasonal_dashboard_april")
{
    Clock::setFixed(QDateTime(QDate(Clock::now().date().year(), 4, 10), QTime(10, 0)));
    scene.push(new MitgliedDashboard(scene.stillSession()));
}
