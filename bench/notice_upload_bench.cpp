// Benefits-notice upload benchmark: one 10 MiB notice through WizardService (the applicant id,
// the multipart form, the upload's own client with the system roots, the answer read into the
// notice list) versus a raw QNetworkAccessManager multipart POST of the same file to the same
// loopback fake backend. The backend runs on a thread of its own, as a server would; the two
// clients take turns so a busy moment of the machine falls on both.
// Usage: notice_upload_bench [UPLOADS]   (uploads per client, defaults to 15)
// Prints "upload_notice_ms" (median per upload); exits 1 over the budget of 1.5x.
#include "bench_figure.h"
#include "fake_backend.h"
#include "services/core/platform_identity.h"
#include "services/platform/platform_registry.h"
#include "services/platform/secure_key_store.h"
#include "services/wizard/wizard_service.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kUploadBudget = 1.5;
constexpr int kWarmUpUploads = 2;
constexpr qint64 kNoticeBytes = 10LL * 1024 * 1024;
const QString kApplicantId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray kUploadPath = "/api/public/wizard/upload_leistungsbescheid.php";
const QByteArray kUploadAnswer =
    R"({"success":true,"files":[{"id":9001,"file_name":"bescheid.pdf"}],"total_bytes":10485760})";

class NoticeBenchKeyStore : public SecureKeyStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString, KeyStoreOptions) override
    {
        co_return std::optional<QString>(kApplicantId);
    }
    QCoro::Task<> write(QString, QString, KeyStoreOptions) override { co_return; }
    QCoro::Task<> remove(QString, KeyStoreOptions) override { co_return; }
};

struct UploadTimes
{
    std::vector<double> api;
    std::vector<double> raw;
    QString failure;
};

class RawUploader
{
public:
    RawUploader(const QString &baseUrl, const QString &caPath, QString path)
        : m_url(baseUrl + QLatin1String(kUploadPath))
        , m_path(std::move(path))
    {
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.setCaCertificates(QSslCertificate::fromPath(caPath));
    }

    QCoro::Task<bool> upload()
    {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart id;
        id.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"anonymous_id\""));
        id.setBody(kApplicantId.toUtf8());
        multi->append(id);
        QHttpPart category;
        category.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"category\""));
        category.setBody("alg1");
        multi->append(category);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"bescheid.pdf\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/octet-stream"));
        auto *device = new QFile(m_path, multi);
        device->open(QIODevice::ReadOnly);
        file.setBodyDevice(device);
        multi->append(file);
        QNetworkRequest request(m_url);
        request.setSslConfiguration(m_ssl);
        request.setRawHeader("User-Agent", PlatformIdentity::userAgent);
        QNetworkReply *reply = m_manager.post(request, multi);
        multi->setParent(reply);
        co_await reply;
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError && body == kUploadAnswer;
        reply->deleteLater();
        co_return ok;
    }

private:
    QUrl m_url;
    QString m_path;
    QSslConfiguration m_ssl;
    QNetworkAccessManager m_manager;
};

QCoro::Task<bool> apiUpload(QString path)
{
    const WizardLeistungsbescheidUploadResult result =
        co_await WizardService::instance().uploadLeistungsbescheid(path, QStringLiteral("alg1"));
    co_return result.ok &&result.files.size() == 1;
}

// `forget` drops the bodies the backend recorded, so memory stays at a notice or two.
QCoro::Task<UploadTimes> measureUploads(RawUploader &raw, QString path, int uploads,
                                        std::function<void()> forget)
{
    UploadTimes times;
    QElapsedTimer timer;
    for (int i = 0; i < kWarmUpUploads; ++i) {
        const bool apiOk = co_await apiUpload(path);
        const bool rawOk = co_await raw.upload();
        if (!apiOk || !rawOk) {
            times.failure = QStringLiteral("a warm-up upload failed");
            co_return times;
        }
        forget();
    }
    while (int(times.api.size()) < uploads) {
        timer.start();
        const bool apiOk = co_await apiUpload(path);
        times.api.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        const bool rawOk = co_await raw.upload();
        times.raw.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!apiOk || !rawOk)
            times.failure = QStringLiteral("an upload failed");
        forget();
    }
    co_return times;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    QCoreApplication app(argc, argv);
    const int uploads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bescheid.pdf"));
    {
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "notice_upload_bench: the notice file cannot be written\n");
            return 2;
        }
        file.write(QByteArray(kNoticeBytes, 'n'));
    }

    QThread serverThread;
    serverThread.setObjectName(QStringLiteral("fake backend"));
    serverThread.start();
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    std::unique_ptr<FakeBackend> backend;
    bool started = false;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            backend = std::make_unique<FakeBackend>();
            started = backend->start();
            backend->setRoute("POST", QLatin1String(kUploadPath),
                              FakeResponse::json(kUploadAnswer));
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = [&] {
        QMetaObject::invokeMethod(
            &serverContext, [&] { backend.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    };
    if (!started) {
        std::fprintf(stderr, "notice_upload_bench: the fake backend did not start\n");
        stopServer();
        return 2;
    }
    qputenv("KALVORO_API_HOST", backend->hostAndPort().toUtf8());
    qputenv("KALVORO_PINNED_CA", backend->caPemPath().toUtf8());
    qputenv("KALVORO_SYSTEM_CA", backend->caPemPath().toUtf8());

    PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<NoticeBenchKeyStore>());
    RawUploader raw(backend->baseUrl(), backend->caPemPath(), path);
    const std::function<void()> forget = [&] {
        QMetaObject::invokeMethod(
            &serverContext, [&] { backend->clearRequests(); }, Qt::BlockingQueuedConnection);
    };
    const UploadTimes times = QCoro::waitFor(measureUploads(raw, path, uploads, forget));
    stopServer();

    if (!times.failure.isEmpty()) {
        std::fprintf(stderr, "notice_upload_bench: %s\n", qPrintable(times.failure));
        return 1;
    }
    return BenchFigure::report("upload_notice_ms", BenchFigure::median(times.api),
                               BenchFigure::median(times.raw), kUploadBudget)
               ? 0
               : 1;
}
