#pragma once

#include "screens/placeholder_page.h"

// The signed-in member's home. A stand-in until the dashboard is built: it shows the member
// it was opened for.
class MitgliedDashboard : public PlaceholderPage
{
    Q_OBJECT
public:
    MitgliedDashboard(QString name, QString mitgliedernummer, QString email, QString status,
                      QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString mitgliedernummer() const { return m_mitgliedernummer; }
    QString email() const { return m_email; }
    QString status() const { return m_status; }

private:
    QString m_name;
    QString m_mitgliedernummer;
    QString m_email;
    QString m_status;
};
