#include "widgets/kit/placeholder_page.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/material_icons.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(QWidget *parent)
    : Page(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar();
    m_back = m_bar->showBackButton(QString());
    column->addWidget(m_bar);
    m_body = new QLabel();
    m_body->setTextFormat(Qt::PlainText);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    column->addWidget(m_body, 1);
    retranslate();
}

void PlaceholderPage::setTitle(const QString &title)
{
    m_bar->setTitle(title);
}

QString PlaceholderPage::title() const
{
    return m_bar->title();
}

void PlaceholderPage::setLines(const QStringList &lines)
{
    m_body->setText(lines.join(QLatin1Char('\n')));
}

void PlaceholderPage::retranslate()
{
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        MaterialIcons::setToolTip(m_back, texts->goBack());
}
