#pragma once

#include "services/net/service_answer.h"
#include "services/updates/update_check.h"
#include "services/updates/update_info.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// Knows the running app's version, asks the release host for a newer release, downloads its
// installer image with progress into a private folder, verifies its SHA-256 digest and hands
// it to the platform's installer. Update traffic uses the system-trust client, not the pinned
// one. checkForUpdate, downloadUpdate and launchInstaller never fail: every problem ends in
// nothing (or false) and a console line with the prefix "[Update]".
class UpdateService
{
public:
    using Progress = std::function<void(double fraction)>;

    static UpdateService &instance();

    // The running version ("unknown" until initVersion read it) and its number
    // a × 10000 + b × 100 + c (0 when it has fewer than three parts or one is not a number).
    static QString currentVersion();
    static qint64 currentBuildNumber();
    // Start-up: reads the app's version from the platform; a failure reaches the caller.
    static QCoro::Task<> initVersion();

    // A newer release, or nothing (also when the check failed).
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate();
    // The same check, telling a failed check from "no newer release".
    QCoro::Task<UpdateCheck> checkForUpdateDetailed();
    // The path of the downloaded, verified image, or nothing. Only https addresses, and only
    // with a digest: an image that cannot be verified is never handed on.
    QCoro::Task<std::optional<QString>> downloadUpdate(QString url, Progress onProgress,
                                                       std::optional<QString> expectedSha256);
    // True when the installer was opened for the user.
    QCoro::Task<bool> launchInstaller(QString path);

    static QCoro::Task<bool> isAutoUpdateEnabled();
    // Stores the member's choice of automatic updates; the answer says why when it could not.
    static QCoro::Task<ServiceAnswer<void>> setAutoUpdateEnabled(bool enabled);

    // The number a × 10000 + b × 100 + c of a dotted version; 0 as for currentBuildNumber.
    static qint64 buildNumberOf(const QString &version);
    // Whether a release is newer than the running version: its build number first, then the
    // dotted parts from the left. Nothing when a part is not a whole number.
    static std::optional<bool> isNewerVersion(const QString &current, const QString &version,
                                              qint64 buildNumber);
    static QString manifestUrl();
    // The private per-user folder the image goes to: "KALVORO Mitglieder" in the user's
    // download folder, readable by the user alone.
    QString downloadDirectory() const;

    static constexpr std::chrono::milliseconds checkLimit{10000};

    // Test seams.
    static void resetForTests();
    static void setCurrentVersionForTests(const QString &version);
    void setDownloadDirectoryForTests(const QString &path) { m_downloadDirectory = path; }

private:
    UpdateService();

    std::shared_ptr<HttpClient> m_client;
    QString m_downloadDirectory;
};
