#pragma once

#include "widgets/calls/video_call_opening.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/in_app_browser.h"
#include "widgets/kit/member_sign_in.h"

// Connects the kit's and the widgets' seams to the pages and services above them: the pages'
// update check and dialogs, the in-app web view for the association's pages, the viewer of
// saved files, the video call page, and the app root that takes a signed-in member and signs
// the member out. It is the real implementation of each; the host, the tests and the gallery
// install it once, before the first page is built.
class AppWiring : public AppUpdates,
                  public InAppBrowser,
                  public FileViewing,
                  public VideoCallOpening,
                  public MemberSignIn
{
public:
    static void install();

    QString currentVersion() override;
    QCoro::Task<ServiceAnswer<std::optional<Offer>>> checkForUpdate() override;
    QDialog *makeChangelogDialog() override;
    QCoro::Task<> checkAndOffer(QWidget *context) override;

    void openPage(QWidget *context, const QString &title, const QUrl &url) override;
    QCoro::Task<> viewFile(QWidget *context, QString file, QString filename) override;
    void openVideoCall(QWidget *context, const QString &peerName) override;

    void startSession(QWidget *context, const LoginMember &member) override;
    void endSession(QWidget *context) override;
};
