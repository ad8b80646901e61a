#include "support/tab_host_dialog.h"

#include "widgets/kit/app_bar.h"

#include <QToolButton>
#include <QVBoxLayout>

TabHostDialog::TabHostDialog(const QString &title, QWidget *tab, QWidget *parent)
    : AppDialog(parent)
    , m_tab(tab)
{
    setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppBar(title);
    QToolButton *close = bar->addAction(QStringLiteral("close"), QStringLiteral("Schließen"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    column->addWidget(bar);
    column->addWidget(tab, 1);
}
