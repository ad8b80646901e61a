#include "services/wizard/wizard_age.h"

int wizardComputeAge(QDate birthDate, QDate today)
{
    int age = today.year() - birthDate.year();
    if (today.month() < birthDate.month()
        || (today.month() == birthDate.month() && today.day() < birthDate.day()))
        --age;
    return age;
}

QDateTime wizardSixteenthBirthday(QDate birthDate)
{
    QDate day(birthDate.year() + 16, birthDate.month(), birthDate.day());
    if (!day.isValid()) // 29 February in a year without it
        day = QDate(birthDate.year() + 16, 3, 1);
    return QDateTime(day, QTime(0, 0));
}
