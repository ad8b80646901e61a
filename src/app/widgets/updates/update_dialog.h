#pragma once

#include "services/updates/update_info.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

// Offers a newer release: the new and the running version and the release's change text,
// then downloads the installer image with a progress bar and hands it to the installer. Every
// failure of the download or the hand-over shows the one "download failed" text; the update
// button stays to try again.
class UpdateDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit UpdateDialog(UpdateInfo info, QWidget *parent = nullptr);

    void retranslate() override;
    QSize sizeHint() const override;

    const UpdateInfo &info() const { return m_info; }
    bool isDownloading() const { return m_isDownloading; }
    double progress() const { return m_progress; }
    bool hasFailed() const { return m_failed; }
    bool showsAutoUpdatePrompt() const { return m_showAutoUpdatePrompt; }

    // The dialog's states; the gallery shows them without a download.
    void setDownloading(bool downloading);
    void setProgress(double fraction);
    void setFailed(bool failed);

private:
    void resolveAutoUpdatePrompt();
    QCoro::Task<> downloadAndInstall();
    std::function<void(double)> progressReceiver();
    void refresh();

    UpdateInfo m_info;
    bool m_isDownloading = false;
    double m_progress = 0.0;
    bool m_failed = false;
    bool m_autoUpdateChoice = true;
    bool m_showAutoUpdatePrompt = false;

    QLabel *m_title = nullptr;
    QLabel *m_newVersion = nullptr;
    QLabel *m_currentVersion = nullptr;
    QLabel *m_changesLabel = nullptr;
    QScrollArea *m_changes = nullptr;
    QFrame *m_autoUpdateBox = nullptr;
    QCheckBox *m_autoUpdate = nullptr;
    QLabel *m_autoUpdateHint = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_restartNote = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_updateNow = nullptr;
    QPushButton *m_downloading = nullptr;
    QLabel *m_downloadingText = nullptr;
};

// Asks for a newer release and, when there is one and the page is still shown, opens the
// update dialog over it (closable beside it unless the release is forced). Completes when the
// check is done, without waiting for the dialog.
QCoro::Task<> checkAndShowUpdateDialog(QWidget *context);
