#pragma once

#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class ProgressRing;
class QLabel;
class QPushButton;
class QToolButton;

// The bar at the bottom of the member's dashboard: the rights line, the running version
// (which opens the version history), an update button, and the association's legal pages,
// opened inside the app. The first footer shown on a local calendar day checks silently for
// an update; a newer version only turns the update button green. A tap on the button checks
// again with messages and offers the update.
class LegalFooter : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit LegalFooter(QWidget *parent = nullptr);

    void retranslate() override;

    bool isCheckingUpdate() const { return m_isCheckingUpdate; }
    bool isUpdateAvailable() const { return m_updateAvailable; }
    // The update button's icon now: "system_update", "refresh", or empty while checking.
    QString updateIcon() const;
    QToolButton *updateButton() const { return m_updateButton; }
    QPushButton *versionLink() const { return m_version; }
    QList<QPushButton *> legalLinks() const { return m_links; }

    // One update check; a second one while the first runs does nothing. `silent` shows no
    // snackbars and no dialog.
    QCoro::Task<> checkForUpdates(bool silent);
    // The daily silent check (started when the footer is made).
    QCoro::Task<> checkOncePerDay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showChangelog();
    void refreshUpdateButton();
    void fitLinksRow();

    bool m_isCheckingUpdate = false;
    bool m_updateAvailable = false;

    QLabel *m_rights = nullptr;
    QPushButton *m_version = nullptr;
    QToolButton *m_updateButton = nullptr;
    ProgressRing *m_updateProgress = nullptr;
    QWidget *m_linksRow = nullptr;
    QList<QPushButton *> m_links;
    QList<QLabel *> m_dividers;
};
