#pragma once

#include <QByteArray>
#include <QString>

// One line of the member's push stream (newline-delimited JSON), read once. Plain data and a
// plain function over the line's bytes, so the reading can be tested (and fuzzed) without a
// stream.
struct PushStreamLine
{
    enum class Kind {
        Blank,      // empty or white space: nothing to do
        Message,    // a "message" event: a notice to raise
        Other,      // a keep-alive, "open" or any other event
        Unreadable, // JSON that is no object, or a message whose texts are not texts
        NotUtf8,    // the stream itself is broken
    };

    Kind kind = Kind::Blank;
    QString title; // "Benachrichtigung" when the message has none
    QString body;
    QString unreadable; // why, for Unreadable

    static PushStreamLine read(const QByteArray &line);
};
