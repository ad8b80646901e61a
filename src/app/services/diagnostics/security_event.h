#pragma once

#include "services/net/network_error_category.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One network failure that opened the circuit breaker, with repeated occurrences of the same
// failure folded into it. The queue of these survives restarts in the secure store and goes to the
// backend's security endpoint once it can be reached again.
struct SecurityEvent
{
    QDateTime firstSeen; // UTC
    QDateTime lastSeen;  // UTC
    int occurrenceCount = 1;
    QString host;
    NetworkErrorCategory errorCategory = NetworkErrorCategory::unknown;
    std::optional<QString> errorMessage;
    // The certificate the peer presented. Events raised here never carry these; events read back
    // from the stored queue keep them.
    std::optional<QString> presentedSubject;
    std::optional<QString> presentedIssuer;
    std::optional<QString> presentedFingerprint;
    std::optional<QString> networkType; // "wifi", "mobile", "ethernet", "vpn" or "none"
    std::optional<QString> networkSsid;
    std::optional<QString> networkBssid;
    bool networkSsidDenied = false;

    // Events with the same key within 300 s are one event: host, category and fingerprint.
    QString coalescingKey() const;

    // The stored and uploaded form, keys in the order the backend expects.
    nlohmann::ordered_json toJson() const;
    // Reads the stored form. Throws std::runtime_error when "host" or a time is missing or a time
    // cannot be read; an unknown category reads as unknown, a missing count as 1.
    static SecurityEvent fromJson(const nlohmann::ordered_json &json);

    // The stored queue read back: the events, in order, up to the first one that could not be
    // read (elements that are no objects are skipped), and what could not be read.
    struct StoredQueue
    {
        QList<SecurityEvent> events;
        QString unreadable; // empty when everything was read
    };
    static StoredQueue readQueue(const QString &stored);

    // "2026-03-04 05:06:07", in UTC.
    static QString formatTime(const QDateTime &time);
    // Reads that form (or an ISO-8601 form with "T") as a UTC time; invalid when unreadable.
    static QDateTime parseUtc(const QString &text);
};
