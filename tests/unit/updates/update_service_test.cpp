#include "fake_backend.h"
#include "services/core/app_settings.h"
#include "services/core/storage_keys.h"
#include "services/net/http_request.h"
#include "services/platform/platform_registry.h"
#include "services/updates/changelog_answer.h"
#include "services/updates/disk_image_installer.h"
#include "services/updates/update_manifest.h"
#include "services/updates/update_service.h"
#include "support/backend_environment.h"
#include "support/fake_app_version.h"
#include "support/fake_installer_image.h"
#include "support/fake_process_runner.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(UpdateVersions, ComparisonDecidesByBuildNumberThenByParts)
{
    const struct
    {
        const char *current;
        const char *release;
        qint64 build;
        std::optional<bool> newer;
    } cases[] = {
        {"1.4.2", "1.4.2", 10402, false},
        {"1.4.2", "1.4.2", 10403, true}, // the build number decides first
        {"1.4.2", "2.0.0", 10402, true},
        {"1.4.2", "0.9.9", 10402, false},
        {"1.4.2", "1.5.0", 10402, true},
        {"1.4.2", "1.3.9", 10402, false},
        {"1.4.2", "1.4.3", 10402, true},
        {"1.4.2", "1.4.1", 10402, false},
        {"1.4.2", "1.4.2.1", 10402, false}, // more parts alone are not newer
        {"1.4.2", "1.4.3-beta", 10402, std::nullopt},
        {"1.4.2", "v1.5.0", 10402, std::nullopt},
        {"1.4", "1.4.1", 1, true},             // fewer than three parts: build number 0
        {"unknown", "1.0.0", 10000, true},     // before the version was read
        {"unknown", "1.0.0", 0, std::nullopt}, // the part comparison fails
        {"1.4.2", "", 10402, std::nullopt},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(UpdateService::isNewerVersion(QString::fromLatin1(row.current),
                                                QString::fromLatin1(row.release), row.build),
                  row.newer)
            << row.current << " vs " << row.release << " build " << row.build;
    }

    const struct
    {
        const char *version;
        qint64 number;
    } numbers[] = {{"1.4.2", 10402},       {"1.4", 0},     {"1.x.2", 0},
                   {"10.20.30.4", 102030}, {"unknown", 0}, {"1.4.2-rc", 0}};
    for (const auto &row : numbers)
        EXPECT_EQ(UpdateService::buildNumberOf(QString::fromLatin1(row.version)), row.number)
            << row.version;
}

TEST(UpdateVersions, ManifestKeysAndTypes)
{
    const auto parse = [](const char *text) {
        const auto manifest = UpdateManifest::read(nlohmann::ordered_json::parse(text));
        return manifest ? std::optional<UpdateInfo>(manifest->info) : std::nullopt;
    };
    const auto full = parse(R"({"version":"1.5.0","build_number":10500,
        "download_url":"https://r.example/u.dmg","changelog":"Neu","min_version":"1.0.0",
        "force_update":true,"sha256":"ABCDEF"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->version, QStringLiteral("1.5.0"));
    EXPECT_EQ(full->downloadUrl, QStringLiteral("https://r.example/u.dmg"));
    EXPECT_EQ(full->changelog, QStringLiteral("Neu"));
    EXPECT_TRUE(full->forceUpdate);
    EXPECT_EQ(full->sha256, std::optional<QString>(QStringLiteral("ABCDEF")));

    const auto minimal = parse(R"({"version":"1.5.0","build_number":10500,
        "download_url":"https://r.example/u.dmg","changelog":null,"force_update":null})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->changelog, QString());
    EXPECT_FALSE(minimal->forceUpdate);
    EXPECT_FALSE(minimal->sha256);

    for (
        const char *broken : {
            R"({"version":"1.5.0","download_url":"https://r/u.dmg"})",
            R"({"version":"1.5.0","build_number":"10500","download_url":"https://r/u.dmg"})",
            R"({"version":"1.5.0","build_number":10500.5,"download_url":"https://r/u.dmg"})",
            R"({"version":"1.5.0","build_number":10500,"download_url":"https://r/u.dmg","min_version":1})",
            R"({"version":"1.5.0","build_number":10500,"download_url":"https://r/u.dmg","force_update":"yes"})",
            R"({"version":150,"build_number":10500,"download_url":"https://r/u.dmg"})",
            R"([1])",
        })
        EXPECT_FALSE(parse(broken)) << broken;
}

class UpdateServiceTest : public ::testing::Test
{
protected:
    static constexpr const char *kManifest =
        "/kalvoro/mitglieder/releases/latest/download/version_mitglieder_macos.json";
    static constexpr const char *kImage = "/kalvoro/downloads/kalvoroev_mitglied_update.dmg";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::System, QStringLiteral("/kalvoro"));
        UpdateService::resetForTests();
        service().setDownloadDirectoryForTests(folder());
        image.resize(300 * 1024);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
        PlatformRegistry::instance().set<InstallerImage>(installer);
    }

    void TearDown() override
    {
        HttpRequest::setStallLimitForTests(std::nullopt);
        PlatformRegistry::instance().remove<InstallerImage>();
        PlatformRegistry::instance().remove<ProcessRunner>();
        UpdateService::resetForTests();
        environment.reset();
    }

    static UpdateService &service() { return UpdateService::instance(); }
    QString folder() const { return home.path() + QStringLiteral("/Downloads/KALVORO Mitglieder"); }
    QString imageUrl() const { return backend.baseUrl() + QLatin1String(kImage); }
    QString digest(const QByteArray &bytes) const
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    struct Download
    {
        std::optional<QString> path;
        QList<double> progress;
    };
    Download download(const QString &url, std::optional<QString> sha256)
    {
        Download result;
        result.path = runTask(service().downloadUpdate(
            url, [&result](double fraction) { result.progress << fraction; }, sha256));
        return result;
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    QTemporaryDir home;
    QByteArray image;
    std::shared_ptr<FakeInstallerImage> installer = std::make_shared<FakeInstallerImage>();
};

TEST_F(UpdateServiceTest, TheCheckReadsTheManifestOverTheSystemTrust)
{
    UpdateService::setCurrentVersionForTests(QStringLiteral("1.4.2"));
    const QString manifest = QString::fromLatin1(kManifest);
    FakeResponse html = FakeResponse::json("<html>", 200);
    FakeResponse drop;
    drop.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        UpdateCheck::Outcome outcome;
    } cases[] = {
        {"newer",
         FakeResponse::json(R"({"version":"1.5.0","build_number":10500,)"
                            R"("download_url":"https://r.example/u.dmg","sha256":"ab"})"),
         UpdateCheck::Outcome::UpdateAvailable},
        {"same",
         FakeResponse::json(R"({"version":"1.4.2","build_number":10402,)"
                            R"("download_url":"https://r.example/u.dmg"})"),
         UpdateCheck::Outcome::UpToDate},
        {"malformed", FakeResponse::json(R"({"version":"1.5.0","download_url":"x"})"),
         UpdateCheck::Outcome::Failed},
        {"404", FakeResponse::json("{}", 404), UpdateCheck::Outcome::Failed},
        {"not JSON", html, UpdateCheck::Outcome::Failed},
        {"dropped", drop, UpdateCheck::Outcome::Failed},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.clearRequests();
        backend.setRoute("GET", manifest, row.response);
        const UpdateCheck check = runTask(service().checkForUpdateDetailed());
        EXPECT_EQ(check.outcome, row.outcome);
        EXPECT_EQ(check.info.has_value(), row.outcome == UpdateCheck::Outcome::UpdateAvailable);
        EXPECT_EQ(runTask(service().checkForUpdate()).has_value(), check.info.has_value());
        const RecordedRequest request = backend.requestsTo(manifest).value(0);
        EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglieder/1.0 (macOS)");
        EXPECT_FALSE(request.hasHeader("X-Device-Key"));
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
    backend.setRoute("GET", manifest,
                     FakeResponse::json(R"({"version":"1.5.0",)"
                                        R"("build_number":10500,)"
                                        R"("download_url":"https://u/x.dmg",)"
                                        R"("changelog":"Neu"})"));
    const auto info = runTask(service().checkForUpdate());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, QStringLiteral("1.5.0"));
    EXPECT_EQ(info->changelog, QStringLiteral("Neu"));
}

TEST_F(UpdateServiceTest, AVerifiedImageLandsInAPrivateFolderWithProgress)
{
    backend.setRoute("GET", QString::fromLatin1(kImage), FakeResponse::json(image));
    // An upper-case digest matches.
    const Download result = download(imageUrl(), digest(image).toUpper());

    ASSERT_TRUE(result.path);
    EXPECT_EQ(*result.path, folder() + QStringLiteral("/kalvoroev_mitglied_update.dmg"));
    QFile file(*result.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == image);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(*result.path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ASSERT_FALSE(result.progress.isEmpty());
    EXPECT_DOUBLE_EQ(result.progress.last(), 1.0);
    for (qsizetype i = 1; i < result.progress.size(); ++i)
        EXPECT_GE(result.progress[i], result.progress[i - 1]);

    // An answer without a declared length downloads fully but reports no progress.
    FakeResponse chunked = FakeResponse::json(image);
    chunked.chunked = true;
    backend.setRoute("GET", QString::fromLatin1(kImage), chunked);
    const Download unmeasured = download(imageUrl(), digest(image));
    EXPECT_TRUE(unmeasured.path);
    EXPECT_TRUE(unmeasured.progress.isEmpty());
}

TEST_F(UpdateServiceTest, AnImageThatCannotBeVerifiedIsRefused)
{
    const QString target = folder() + QStringLiteral("/kalvoroev_mitglied_update.dmg");
    FakeResponse truncated = FakeResponse::json(image);
    truncated.truncateAfter = 1000;
    const struct
    {
        const char *name;
        FakeResponse response;
        std::optional<QString> sha256;
        QString url;
        bool requested;
    } cases[] = {
        {"no digest", FakeResponse::json(image), std::nullopt, imageUrl(), false},
        {"empty digest", FakeResponse::json(image), QString(), imageUrl(), false},
        {"wrong digest", FakeResponse::json(image), digest("something else"), imageUrl(), true},
        {"truncated", truncated, digest(image), imageUrl(), true},
        {"404", FakeResponse::json("missing", 404), digest(image), imageUrl(), true},
        {"not https", FakeResponse::json(image), digest(image),
         QString(imageUrl()).replace(QStringLiteral("https:"), QStringLiteral("http:")), false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.clearRequests();
        backend.setRoute("GET", QString::fromLatin1(kImage), row.response);
        EXPECT_FALSE(download(row.url, row.sha256).path);
        EXPECT_EQ(!backend.requestsTo(QString::fromLatin1(kImage)).isEmpty(), row.requested);
        // Nothing is left behind: no mismatching image, no partial one.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(UpdateServiceTest, AHostThatStopsSendingEndsTheDownloadAndLeavesNoFile)
{
    HttpRequest::setStallLimitForTests(300ms);
    FakeResponse half = FakeResponse::json(image);
    half.stallAfter = image.size() / 2;
    backend.setRoute("GET", QString::fromLatin1(kImage), half);

    Download result;
    result.path = runTask(
        service().downloadUpdate(
            imageUrl(), [&result](double fraction) { result.progress << fraction; }, digest(image)),
        10s);

    EXPECT_FALSE(result.path);
    ASSERT_FALSE(result.progress.isEmpty());
    EXPECT_LE(result.progress.last(), 0.5);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
}

TEST_F(UpdateServiceTest, EachDownloadHandsOverTheFileItVerified)
{
    // Two releases' images at once: the one that answers later must not replace the file the
    // earlier one verified and handed over.
    QByteArray other = image;
    other.replace(0, 16, "another release.");
    FakeResponse late = FakeResponse::json(other);
    late.delayMs = 300;
    backend.setRoute("GET", QString::fromLatin1(kImage), late);
    backend.setRoute("GET", QStringLiteral("/kalvoro/downloads/second.dmg"),
                     FakeResponse::json(image));

    std::optional<QString> first;
    std::optional<QString> second;
    bool firstDone = false;
    bool secondDone = false;
    const auto run = [](QCoro::Task<std::optional<QString>> task, std::optional<QString> *path,
                        bool *done) -> QCoro::Task<> {
        *path = co_await std::move(task);
        *done = true;
    };
    auto firstRun =
        run(service().downloadUpdate(imageUrl(), {}, digest(other)), &first, &firstDone);
    auto secondRun = run(service().downloadUpdate(backend.baseUrl()
                                                      + QStringLiteral("/kalvoro/downloads/"
                                                                       "second.dmg"),
                                                  {}, digest(image)),
                         &second, &secondDone);
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }, 10s));

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(contents(*first) == other);
    EXPECT_TRUE(contents(*second) == image);
    EXPECT_EQ(*second, folder() + QStringLiteral("/kalvoroev_mitglied_update.dmg"));
    EXPECT_EQ(*first, folder() + QStringLiteral("/kalvoroev_mitglied_update (1).dmg"));
}

TEST_F(UpdateServiceTest, ADownloadFirstRemovesTheImagesEarlierOnesLeft)
{
    backend.setRoute("GET", QString::fromLatin1(kImage), FakeResponse::json(image));
    ASSERT_TRUE(QDir().mkpath(folder()));
    const auto write = [this](const QString &name) {
        QFile file(folder() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    };
    const QStringList earlier = {QStringLiteral("kalvoroev_mitglied_update.dmg"),
                                 QStringLiteral("kalvoroev_mitglied_update (1).dmg"),
                                 QStringLiteral("kalvoroev_mitglied_update (12).dmg")};
    // Other downloads and names the app never gives an image stay.
    const QStringList others = {QStringLiteral("Bescheid.pdf"),
                                QStringLiteral("kalvoroev_mitglied_update (x).dmg"),
                                QStringLiteral("kalvoroev_mitglied_update (01).dmg"),
                                QStringLiteral("kalvoroev_mitglied_update.dmg.txt")};
    for (const QString &name : earlier + others)
        write(name);
    // A link under an image's name is left alone, and so is what it points to.
    const QString elsewhere = home.path() + QStringLiteral("/precious.dmg");
    QFile precious(elsewhere);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    const QString link = QStringLiteral("kalvoroev_mitglied_update (2).dmg");
    ASSERT_TRUE(QFile::link(elsewhere, folder() + QLatin1Char('/') + link));
    // An image another download is still writing (it holds its lock) stays.
    const QString writing = QStringLiteral("kalvoroev_mitglied_update (3).dmg");
    write(writing);
    const int held = ::open(QFile::encodeName(folder() + QLatin1Char('/') + writing).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const Download result = download(imageUrl(), digest(image));
    ASSERT_TRUE(result.path);
    EXPECT_EQ(*result.path, folder() + QStringLiteral("/kalvoroev_mitglied_update.dmg"));
    QStringList expected = others + QStringList{link, writing, earlier.first()};
    expected.sort();
    QStringList left = QDir(folder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, expected);
    QFile kept(elsewhere);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");

    // Once that download has ended, every later press keeps one image, whatever it is called.
    ::close(held);
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(download(imageUrl(), digest(image)).path);
        QStringList images;
        for (const QString &name : QDir(folder()).entryList(QDir::Files | QDir::System)) {
            if (name.startsWith(QLatin1String("kalvoroev_mitglied_update"))
                && !others.contains(name) && name != link)
                images << name;
        }
        EXPECT_EQ(images, QStringList{QStringLiteral("kalvoroev_mitglied_update.dmg")});
    }
}

TEST_F(UpdateServiceTest, TheImageIsNeverWrittenThroughALink)
{
    backend.setRoute("GET", QString::fromLatin1(kImage), FakeResponse::json(image));
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString elsewhere = home.path() + QStringLiteral("/precious.txt");
    QFile precious(elsewhere);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    const QString target = folder() + QStringLiteral("/kalvoroev_mitglied_update.dmg");
    ASSERT_TRUE(QFile::link(elsewhere, target));

    const Download result = download(imageUrl(), digest(image));
    ASSERT_TRUE(result.path);
    // The link is neither followed nor replaced: the image takes a name of its own.
    EXPECT_NE(*result.path, target);
    EXPECT_FALSE(QFileInfo(*result.path).isSymLink());
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep me");

    // A download folder that is itself a link is refused.
    const QString linkedFolder = home.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(home.path(), linkedFolder));
    service().setDownloadDirectoryForTests(linkedFolder);
    EXPECT_FALSE(download(imageUrl(), digest(image)).path);
}

TEST_F(UpdateServiceTest, TheInstallerHandOverFailsOnANonZeroExit)
{
    auto runner = std::make_shared<FakeProcessRunner>();
    PlatformRegistry::instance().set<ProcessRunner>(runner);
    PlatformRegistry::instance().set<InstallerImage>(std::make_shared<DiskImageInstaller>());
    const QString imagePath = QStringLiteral("/home/m/Downloads/KALVORO Mitglieder/update.dmg");

    EXPECT_TRUE(runTask(service().launchInstaller(imagePath)));
    EXPECT_EQ(runner->commands, (QList<QStringList>{{"hdiutil", "attach", imagePath},
                                                    {"open", "/Volumes/KALVORO Mitglieder"}}));

    runner->commands.clear();
    runner->exitCodes.insert(QStringLiteral("hdiutil"), 1);
    EXPECT_FALSE(runTask(service().launchInstaller(imagePath)));
    EXPECT_EQ(runner->commands.size(), 1) << "nothing is opened after a failed mount";

    runner->exitCodes.clear();
    runner->exitCodes.insert(QStringLiteral("open"), 1);
    EXPECT_FALSE(runTask(service().launchInstaller(imagePath)));

    runner->unstartable << QStringLiteral("hdiutil");
    EXPECT_FALSE(runTask(service().launchInstaller(imagePath)));

    PlatformRegistry::instance().remove<InstallerImage>();
    EXPECT_FALSE(runTask(service().launchInstaller(imagePath)));
}

TEST_F(UpdateServiceTest, VersionAndAutoUpdatePreferenceComeFromThePlatform)
{
    EXPECT_EQ(UpdateService::currentVersion(), QStringLiteral("unknown"));
    FakeStorage storage;
    auto version = std::make_shared<FakeAppVersion>();
    PlatformRegistry::instance().set<AppVersion>(version);
    version->fail = true;
    EXPECT_ANY_THROW(runTask(UpdateService::initVersion()));
    EXPECT_EQ(UpdateService::currentVersion(), QStringLiteral("unknown"));
    version->fail = false;
    runTask(UpdateService::initVersion());
    EXPECT_EQ(UpdateService::currentVersion(), QStringLiteral("1.4.2"));
    EXPECT_EQ(UpdateService::currentBuildNumber(), 10402);
    PlatformRegistry::instance().remove<AppVersion>();

    EXPECT_FALSE(runTask(UpdateService::isAutoUpdateEnabled()));
    runTask(UpdateService::setAutoUpdateEnabled(false));
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::autoUpdateAsked), QVariant(true));
    EXPECT_FALSE(runTask(UpdateService::isAutoUpdateEnabled()));
    runTask(UpdateService::setAutoUpdateEnabled(true));
    EXPECT_TRUE(runTask(UpdateService::isAutoUpdateEnabled()));
}

TEST(UpdateManifestReading, TheBuildNumberComesAlong)
{
    const auto manifest = UpdateManifest::read(nlohmann::ordered_json::parse(
        R"({"version":"1.5.0","build_number":10500,"download_url":"https://r/u.dmg"})"));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->buildNumber, 10500);
}

TEST(ChangelogAnswerReading, TheListOrWhyThereIsNone)
{
    const struct
    {
        const char *json;
        qsizetype versions;
        std::optional<QString> lastUpdated;
        std::optional<QString> refusal;
        const char *unreadable;
    } cases[] = {
        {R"({"versions":[{"version":"1.0"},{"version":"0.9"}],"last_updated":"2025-03-05"})", 2,
         QStringLiteral("2025-03-05"), std::nullopt, ""},
        {R"({"versions":[],"last_updated":null})", 0, std::nullopt, std::nullopt, ""},
        {R"({"success":false,"error":"Failed to load changelog: 500"})", 0, std::nullopt,
         QStringLiteral("Failed to load changelog: 500"), ""},
        {R"({"success":false})", 0, std::nullopt, QString(), ""},
        {R"({"versions":null,"error":null})", 0, std::nullopt, QString(), ""},
        {R"([1,2])", 0, std::nullopt, QString(), ""},
        {R"({"error":5})", 0, std::nullopt, std::nullopt, "\"error\" is not a text"},
        {R"({"versions":{}})", 0, std::nullopt, std::nullopt, "\"versions\" is not a list"},
        {R"({"versions":[],"last_updated":7})", 0, std::nullopt, std::nullopt,
         "\"last_updated\" is not a text"},
    };
    for (const auto &c : cases) {
        const ChangelogAnswer read = ChangelogAnswer::read(nlohmann::ordered_json::parse(c.json));
        EXPECT_EQ(read.versions.size(), c.versions) << c.json;
        EXPECT_EQ(read.lastUpdated, c.lastUpdated) << c.json;
        EXPECT_EQ(read.refusal, c.refusal) << c.json;
        EXPECT_EQ(read.unreadable, QString::fromUtf8(c.unreadable)) << c.json;
    }
}
