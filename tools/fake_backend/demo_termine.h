#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class FakeBackend;
struct FakeResponse;
struct RecordedRequest;

// The appointments of a demo member, kept by the fake backend: the list by filter and the
// member's answers, which change the list the next load shows. Dates lie around the moment
// given, written as the server writes them (local time, a blank for the "T", no zone).
class DemoTermine
{
public:
    explicit DemoTermine(QDateTime now);

    // Installs the list and answer routes; the returned state lives as long as the routes.
    static std::shared_ptr<DemoTermine> install(FakeBackend &backend, QDateTime now);

    // The list for "upcoming", "past" or "all", as the server answers it.
    FakeResponse list(const RecordedRequest &request) const;
    // An answer: sets the appointment's response (and the reason of a reschedule request).
    FakeResponse respond(const RecordedRequest &request);

    // Only this access token is let in (others get 401); empty lets in any.
    void setAcceptedToken(const QString &token) { m_acceptedToken = token; }
    // Answers of one filter wait this long.
    void setDelay(const QString &filter, int delayMs) { m_delays[filter] = delayMs; }
    // The stored response of an appointment; empty while pending.
    QString responseOf(qint64 id) const;
    QString reasonOf(qint64 id) const;
    // Appointments still waiting for the member's answer.
    int pendingCount() const;

private:
    struct Entry;

    bool authorized(const RecordedRequest &request) const;
    bool isUpcoming(const Entry &entry) const;
    Entry *find(qint64 id);
    const Entry *find(qint64 id) const;

    QDateTime m_now;
    QList<std::shared_ptr<Entry>> m_entries;
    QString m_acceptedToken;
    QHash<QString, int> m_delays;
};
