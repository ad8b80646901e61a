#pragma once

#include "widgets/kit/page.h"
#include "widgets/kit/width_band.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class FlowLayout;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class ProgressRing;
class SloganRow;
class TovikWelcome;
class UnderlinedLink;
class WidthBandWatcher;

// The home of every start once a language is stored, and of every logout. Behind a splash it
// runs the start of a visit in a fixed order: the one-time consent to anonymous diagnostics,
// a silent sign-in with the member number remembered from the last sign-in (only when the
// server approves at once), and the resumption of a membership application made on this
// device. Then it shows the welcome view: name, slogan, the assistant with its choices and a
// footer with the legal links, the version and a rights line.
class WelcomeScreen : public Page
{
    Q_OBJECT
public:
    static constexpr const char *nameText = "KALVORO e.V";
    static constexpr const char *supportText = "Zevro° SUPPORT";

    explicit WelcomeScreen(QWidget *parent = nullptr);

    // The size factors of the first pages by the window's logical width: fonts 0.85 below 360,
    // 0.95 below 400, else 1; gaps and margins 0.5, 0.75 and 1.
    static qreal responsiveFontSize(int windowWidth, qreal base);
    static qreal responsiveSpacing(int windowWidth, qreal base);

    bool isChecking() const { return m_checking; }
    bool isAutoLoggingIn() const { return m_autoLoggingIn; }
    QString appVersion() const { return m_appVersion; }
    bool isShowingSplash() const;

    QLabel *splashStatusLabel() const { return m_splashStatus; }
    // The welcome view's parts; nullptr until the view was first shown.
    QLabel *titleLabel() const { return m_title; }
    TovikWelcome *tovik() const { return m_tovik; }
    const QList<UnderlinedLink *> &footerLinks() const { return m_links; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *rightsLabel() const { return m_rights; }
    // The gap above the title, in logical pixels.
    int titleGap() const;

    void retranslate() override;

Q_SIGNALS:
    // The start sequence has ended and the welcome view is shown.
    void welcomeShown();

private:
    QCoro::Task<> checkAutoLogin();
    QCoro::Task<> performAutoLogin(QString mitgliedernummer);
    QCoro::Task<> resumePendingRegistration();
    QCoro::Task<> loadVersion();

    QWidget *buildSplash();
    // The assistant's choices of becoming a member, signing in and the problem help.
    void openChosenPage(int option);
    void buildWelcomeView();
    void showWelcomeView();
    void updateSplash();
    void applySizes();
    qreal fontSize(qreal base) const;
    qreal spacing(qreal base) const;

    bool m_checking = true;
    bool m_autoLoggingIn = false;
    QString m_appVersion = QStringLiteral("...");

    WidthBandWatcher *m_bandWatcher = nullptr;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_splashTitle = nullptr;
    QLabel *m_splashStatus = nullptr;
    QLabel *m_splashBadge = nullptr;
    ProgressRing *m_splashRing = nullptr;

    QWidget *m_welcomeView = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_title = nullptr;
    SloganRow *m_slogan = nullptr;
    QLabel *m_support = nullptr;
    TovikWelcome *m_tovik = nullptr;
    FlowLayout *m_linkRow = nullptr;
    QList<UnderlinedLink *> m_links;
    QList<QLabel *> m_dividers;
    QLabel *m_version = nullptr;
    QLabel *m_rights = nullptr;
};
