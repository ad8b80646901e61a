#pragma once

#include "widgets/kit/page.h"

#include <QString>

class AppBar;
class QLabel;
class SeasonalBackground;

// The signed-in member's home. For now it only shows who is signed in.
class MitgliedDashboard : public Page
{
    Q_OBJECT
public:
    MitgliedDashboard(QString name, QString mitgliedernummer, QString email, QString status,
                      QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString mitgliedernummer() const { return m_mitgliedernummer; }
    QString email() const { return m_email; }
    QString status() const { return m_status; }

    // There is nothing to go back to: sign-in and welcome pages are gone.
    bool mayPop() override { return false; }

    AppBar *appBar() const { return m_appBar; }
    SeasonalBackground *season() const { return m_season; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // April brings the meadow over the page and the decoration behind the app bar.
    void refreshSeason();

    AppBar *m_appBar = nullptr;
    SeasonalBackground *m_season = nullptr;
    QString m_name;
    QString m_mitgliedernummer;
    QString m_email;
    QString m_status;
};
