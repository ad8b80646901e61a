#include "screens/dashboard/mitglied_dashboard.h"

#include "widgets/kit/app_bar.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/seasonal/easter_app_bar_painter.h"
#include "widgets/seasonal/seasonal_background.h"

#include <QLabel>
#include <QVBoxLayout>

MitgliedDashboard::MitgliedDashboard(QString name, QString mitgliedernummer, QString email,
                                     QString status, QWidget *parent)
    : Page(parent)
    , m_name(std::move(name))
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_email(std::move(email))
    , m_status(std::move(status))
{
    setObjectName(QStringLiteral("MitgliedDashboard"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("KALVORO e.V"), this);
    m_appBar->setFixedHeight(70);
    page->addWidget(m_appBar);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->addStretch();
    for (const QString &line : {m_name, m_mitgliedernummer, m_email}) {
        QLabel *label = PlainText::label(line, content);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(
            Theme::font(line == m_name ? 1.4 : 1.0, line == m_name ? QFont::Bold : QFont::Normal));
        column->addWidget(label);
    }
    column->addStretch();
    // The column below the app bar carries the April meadow over it.
    m_season = new SeasonalBackground(content, false, this);
    page->addWidget(m_season, 1);
    refreshSeason();
}

void MitgliedDashboard::refreshSeason()
{
    m_season->refresh();
    if (SeasonalBackground::isEasterSeason())
        m_appBar->setBackgroundDecoration([](QPainter &painter, const QSizeF &size) {
            EasterAppBarPainter().paint(painter, size);
        });
    else
        m_appBar->setBackgroundDecoration({});
}

void MitgliedDashboard::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    refreshSeason();
}
