#include "widgets/kit/native_names_font.h"

#include "utils/log_categories.h"

#include <QFontDatabase>
#include <QResource>

namespace {

bool registerNativeNamesFont()
{
    // Stored uncompressed, so Qt reads the font where the library keeps it.
    const QResource resource(QStringLiteral(":/kalvoro/fonts/native_names.ttf"));
    const QByteArray font = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                    qsizetype(resource.size()));
    if (font.isEmpty() || QFontDatabase::addApplicationFontFromData(font) < 0) {
        qCWarning(lcKit, "the font of the language names is unreadable; the system's fonts "
                         "draw them");
        return false;
    }
    return true;
}

} // namespace

bool NativeNamesFont::ensureRegistered()
{
    static const bool registered = registerNativeNamesFont();
    return registered;
}

QFont NativeNamesFont::applied(const QFont &base)
{
    if (!ensureRegistered())
        return base;
    QFont font(base);
    font.setFamilies({base.family(), QString::fromLatin1(family)});
    return font;
}
