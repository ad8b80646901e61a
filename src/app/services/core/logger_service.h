#pragma once

#include "services/core/log_entry.h"
#include "services/core/log_level.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class AppTimer;
class HttpClient;

// The app's one logger. Keeps the newest entries in memory, gives the process a device id,
// and once a member is signed in uploads what is not yet on the server: every 30 s and at
// once after an error entry. Upload failures go to the console only, so a failing upload never
// feeds itself.
class LoggerService : public QObject
{
    Q_OBJECT
public:
    // Newest entries kept for the push to the server.
    static constexpr qsizetype bufferLimit = 500;
    // Entries waiting for the periodic upload. Without a member (a visitor never signs in) or
    // while uploads fail the list would grow for ever; beyond this the oldest are dropped.
    static constexpr qsizetype pendingLimit = 5000;
    // Longer messages are cut, so one runaway text cannot hold up every later upload.
    static constexpr qsizetype messageLimit = 16384;
    static constexpr std::chrono::milliseconds uploadInterval{30'000};
    static constexpr std::chrono::milliseconds uploadTimeout{5'000};

    static LoggerService &instance();

    // Start-up step: reads the machine name and the device id (made and stored when missing).
    QCoro::Task<> init();

    // Records an entry; never waits and does no input or output. An error entry starts an
    // upload at once when a member number is known.
    void log(const QString &message, LogLevel level = LogLevel::info, const QString &tag = {});
    void debug(const QString &message, const QString &tag = {});
    void info(const QString &message, const QString &tag = {});
    void warning(const QString &message, const QString &tag = {});
    void error(const QString &message, const QString &tag = {});

    // Begins the periodic upload for the member; the first one runs one interval later.
    void startUpload(const QString &mitgliedernummer, const QString &appVersion);
    // Ends the periodic upload. The member number stays, so error entries still upload.
    void stopUpload();
    // Sends the whole buffer to the server's log store; true when the server took it.
    QCoro::Task<bool> pushToServer(QString mitgliedernummer);
    // The log store took an upload only when it answered 200; anything else keeps the entries
    // for the next upload.
    static bool uploadAccepted(int status);

    // The logger's device id, once init has run.
    std::optional<QString> deviceId() const { return m_deviceId; }
    std::optional<QString> machineName() const { return m_machineName; }
    std::optional<QString> mitgliedernummer() const { return m_mitgliedernummer; }
    std::optional<QString> appVersion() const { return m_appVersion; }
    bool isUploadScheduled() const { return m_uploadTimer != nullptr; }

    // The newest entries, oldest first.
    const QList<LogEntry> &buffer() const { return m_buffer; }
    // The entries the next upload would send, in that order.
    QList<LogEntry> pendingUploads() const;
    // How many pending entries were dropped over the bound since the process started.
    qint64 droppedPendingCount() const { return m_droppedPending; }

    // Test seams: a shorter upload time-out, and a clean logger.
    void setUploadTimeoutForTests(std::chrono::milliseconds timeout) { m_uploadTimeout = timeout; }
    void resetForTests();

private:
    struct PendingEntry
    {
        quint64 sequence; // the order in which entries were logged
        LogEntry entry;
    };

    LoggerService();

    QCoro::Task<> uploadLogsToServer();
    void returnBatch(QList<PendingEntry> batch);
    void trimPending();
    void reportDroppedEntries();

    QList<LogEntry> m_buffer;
    QList<PendingEntry> m_pending;
    AppTimer *m_uploadTimer = nullptr;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_machineName;
    std::optional<QString> m_mitgliedernummer;
    std::optional<QString> m_appVersion;

    quint64 m_nextSequence = 0;
    // False once a returned batch stands behind newer entries: the front is then not the
    // oldest, and trimming has to look at the sequence numbers.
    bool m_pendingInOrder = true;
    qint64 m_droppedPending = 0;
    qint64 m_droppedUnreported = 0;
    // Bumped by resetForTests so uploads still out from before leave the new state alone.
    quint64 m_generation = 0;
    std::chrono::milliseconds m_uploadTimeout = uploadTimeout;
    std::shared_ptr<HttpClient> m_uploadClient;
};
