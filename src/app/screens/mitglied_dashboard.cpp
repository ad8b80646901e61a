#include "screens/mitglied_dashboard.h"

MitgliedDashboard::MitgliedDashboard(QString name, QString mitgliedernummer, QString email,
                                     QString status, QWidget *parent)
    : PlaceholderPage(parent)
    , m_name(std::move(name))
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_email(std::move(email))
    , m_status(std::move(status))
{
    setObjectName(QStringLiteral("MitgliedDashboard"));
    setTitle(m_name);
    setLines({m_mitgliedernummer, m_email, m_status});
}
