#pragma once

#include <QTemporaryDir>

// The development hook that makes a call pipeline's teardown hang, as a wedged camera or sound
// server would: the calls service hands it to the engine with every capture and connection made
// while it is set, and while held each such pipeline that is let go waits in its teardown;
// release() lets them finish. Reloads the settings both ways; released and unset when it goes.
class TeardownHold
{
public:
    TeardownHold();
    ~TeardownHold();
    TeardownHold(const TeardownHold &) = delete;
    TeardownHold &operator=(const TeardownHold &) = delete;

    void release();

private:
    QTemporaryDir m_dir;
    QString m_file;
};
