#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// Dates written for reading in one of the app's languages, from ICU's pattern for a skeleton:
// "yMMMMd" gives the long form (German "1. August 2025"), "yMMMd" the medium one (German
// "1. Aug. 2025"). Digits are ASCII in every language, as all numbers in the app; the calendar
// is the Gregorian one.
class LocalizedDate
{
public:
    static constexpr const char *longSkeleton = "yMMMMd";
    static constexpr const char *mediumSkeleton = "yMMMd";

    static QString format(QDate date, QStringView language, const char *skeleton);
    static QString longDate(QDate date, QStringView language)
    {
        return format(date, language, longSkeleton);
    }
    static QString mediumDate(QDate date, QStringView language)
    {
        return format(date, language, mediumSkeleton);
    }
    // The month and year of a date ("März 2000"), for calendar headings.
    static QString monthYear(QDate date, QStringView language)
    {
        return format(date, language, "yMMMM");
    }
};
