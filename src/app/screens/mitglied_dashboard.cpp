#include "screens/mitglied_dashboard.h"

#include "widgets/plain_text.h"
#include "widgets/theme.h"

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
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    for (const QString &line : {m_name, m_mitgliedernummer, m_email}) {
        QLabel *label = PlainText::label(line, this);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(
            Theme::font(line == m_name ? 1.4 : 1.0, line == m_name ? QFont::Bold : QFont::Normal));
        column->addWidget(label);
    }
    column->addStretch();
}
