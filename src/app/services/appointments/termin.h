#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One appointment of the member, read from one element of the "termine" list of
// TerminService::getMyTermine. The server is lenient about numbers (17 or "17"), strict reads
// everything else: a record it cannot read makes the whole list unreadable rather than showing
// a half-read appointment.
class Termin
{
public:
    using Json = nlohmann::ordered_json;

    // The one status whose appointments still take an answer.
    static constexpr const char *statusScheduled = "scheduled";
    static constexpr const char *defaultCategory = "sonstiges";
    static constexpr int defaultDurationMinutes = 60;

    qint64 id = 0;
    QString title;
    QString category = QString::fromLatin1(defaultCategory);
    QString description;
    // The start, in local time: a date written with "Z" or an offset is converted, one without
    // a zone is taken as written. An absent or unreadable date gives the time it was read.
    QDateTime terminDate;
    int durationMinutes = defaultDurationMinutes;
    QString location;
    std::optional<QString> createdByName;
    std::optional<qint64> ticketId;
    std::optional<QString> ticketSubject;
    QString status = QString::fromLatin1(statusScheduled);
    // The member's answer ("confirmed", "declined", "rescheduling"); absent while pending.
    std::optional<QString> response;
    std::optional<QString> reschedulingReason;
    // The member the appointment is for, when the viewer answers for someone else (a child).
    std::optional<QString> participantVorname;
    std::optional<QString> participantNachname;
    std::optional<QString> participantMitgliedernummer;

    // Throws std::runtime_error when "id" or "created_by" is missing or not a whole number,
    // when a number field holds other text, or when a text field holds something else.
    static Termin fromJson(const Json &json);

    QDateTime terminEndTime() const { return terminDate.addSecs(qint64(durationMinutes) * 60); }
    // The start lies after the current time (Clock).
    bool isUpcoming() const;
    // Answers are taken for a scheduled appointment that has not begun.
    bool acceptsAnswers() const;
    // The name of the member this appointment is for when that is not the viewer (first and
    // last name, else their member number); nothing for the viewer's own appointments.
    std::optional<QString> forKindBadge(const QString &viewerMitgliedernummer) const;
};
