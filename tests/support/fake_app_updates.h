#pragma once

#include "widgets/kit/app_updates.h"

#include <QObject>
#include <QString>

// Stands in for the pages' update service (AppUpdates) while it lives. The running version is
// `version`; a check answers as `answer` says (an offer of 1.4.0 whose dialog is an AppDialog
// named "UpdateDialog"; a failure answers "failed host lookup") and can be held until
// releaseChecks(); the changelog is an AppDialog named "ChangelogDialog".
class FakeAppUpdates : public QObject, public AppUpdates
{
    Q_OBJECT
public:
    enum class Answer { upToDate, update, forcedUpdate, failure };

    FakeAppUpdates();
    ~FakeAppUpdates() override;

    QString currentVersion() override { return version; }
    QCoro::Task<ServiceAnswer<std::optional<Offer>>> checkForUpdate() override;
    QDialog *makeChangelogDialog() override;
    QCoro::Task<> checkAndOffer(QWidget *context) override;

    // Checks from now on wait until releaseChecks() lets every waiting one go at once.
    void holdChecks() { m_holdChecks = true; }
    void releaseChecks();

    QString version = QStringLiteral("1.3.2");
    Answer answer = Answer::upToDate;
    int checks = 0;
    int checksAndOffers = 0;

Q_SIGNALS:
    // At the start of every checkForUpdate, before it answers.
    void checking();
    // At every checkAndOffer (which offers nothing).
    void checkedAndOffered(QWidget *context);
    void checksReleased();

private:
    bool m_holdChecks = false;
};
