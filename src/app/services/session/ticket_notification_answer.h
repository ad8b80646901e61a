#pragma once

#include "services/net/api_result.h"

#include <QList>
#include <QString>

// The ticket-notification poll's answer, read once. Plain data and a plain function over the
// decoded JSON, so the reading can be tested (and fuzzed) without a network.
struct TicketNotificationAnswer
{
    struct Notice
    {
        int id = 1000; // 1000 + (ticket id mod 1000); 1000 without a positive ticket id
        QString title;
        QString body;
        bool operator==(const Notice &) const = default;
    };

    // New notifications to announce; 0 when there are none, the server said no, or the answer
    // could not be read.
    qint64 count = 0;
    // One notice per element, in order, up to the first element that could not be read.
    QList<Notice> notices;
    // What could not be read ("\"count\" is not a number", ...); empty when everything was.
    QString unreadable;

    // `json` is the answer of a 200 exchange. "success" must be true; "count" is a number or
    // numeric text; "notifications", when there, a list of objects whose "title" and "message"
    // are texts ("Neue Benachrichtigung" and "" when absent).
    static TicketNotificationAnswer read(const ApiResult::Map &json);
    // The notice id for a ticket id that reads as a positive integer, else 1000.
    static int noticeIdFor(const ApiResult::Map *ticketId);
};
