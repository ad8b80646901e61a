#pragma once

#include <QDate>
#include <QDateTime>

// Ages in exact years: the years between the two dates, one less while the birthday of the
// present year has not come yet. Someone born on 29 February turns a year older on 1 March in
// years without that day.
int wizardComputeAge(QDate birthDate, QDate today);

// Local midnight at the start of the applicant's 16th birthday (1 March for a 29 February
// birth in a year without that day): until then the installation is blocked.
QDateTime wizardSixteenthBirthday(QDate birthDate);
