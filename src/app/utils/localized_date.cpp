#include "utils/localized_date.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace {

QString localizedDateFromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// One formatter per language and skeleton: building one reads ICU's data, formatting is cheap.
// The GUI thread is the only caller.
icu::SimpleDateFormat *localizedDateFormatter(QStringView language, const char *skeleton)
{
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    const QString key = language.toString() + QLatin1Char('|') + QLatin1String(skeleton);
    if (const auto it = formatters.constFind(key); it != formatters.constEnd())
        return it->get();

    const std::string name = language.toString().toStdString() + "@calendar=gregorian;numbers=latn";
    const icu::Locale locale(name.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto formatter = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    formatter->setTimeZone(*icu::TimeZone::getGMT());
    formatters.insert(key, formatter);
    return formatter.get();
}

} // namespace

QString LocalizedDate::format(QDate date, QStringView language, const char *skeleton)
{
    if (!date.isValid())
        return QString();
    icu::SimpleDateFormat *formatter = localizedDateFormatter(language, skeleton);
    if (!formatter)
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    // Noon UTC of the day, formatted in UTC: the same day whatever the zone.
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    formatter->format(UDate(noon.toMSecsSinceEpoch()), text);
    return localizedDateFromIcu(text);
}
