#include "support/teardown_hold.h"

#include "services/core/app_settings.h"

#include <QFile>

TeardownHold::TeardownHold()
    : m_file(m_dir.filePath(QStringLiteral("hold")))
{
    QFile file(m_file);
    file.open(QIODevice::WriteOnly);
    qputenv("KALVORO_TEST_TEARDOWN_HOLD", m_file.toUtf8());
    AppSettings::reload();
}

TeardownHold::~TeardownHold()
{
    release();
    qunsetenv("KALVORO_TEST_TEARDOWN_HOLD");
    AppSettings::reload();
}

void TeardownHold::release()
{
    QFile::remove(m_file);
}
