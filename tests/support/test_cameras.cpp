#include "support/test_cameras.h"

#include "services/core/app_settings.h"

#include <QByteArray>

namespace TestCameras {

void usePatterns(int unlinkable)
{
    QByteArray value = "pattern";
    if (unlinkable > 0)
        value += ",unlinkable=" + QByteArray::number(unlinkable);
    qputenv("KALVORO_TEST_CAMERA", value);
    AppSettings::reload();
}

void reset()
{
    qunsetenv("KALVORO_TEST_CAMERA");
    AppSettings::reload();
}

} // namespace TestCameras
