/*
 * Reads integers and integer text into one 64-bit value and checks the range once for both.
 */
#include "services/wizard/wizard_payment_day.h"

#include <QString>

std::optional<int> WizardPaymentDay::read(const nlohmann::ordered_json *value)
{
    if (!value)
        return std::nullopt;
    std::optional<qint64> day;
    if (value->is_number_integer()) {
        day = value->get<qint64>();
    } else if (value->is_string()) {
        bool ok = false;
        const qint64 parsed =
            QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            day = parsed;
    }
    // Tested before the narrowing cast, so 4294967297 is refused instead of becoming 1.
    if (!day || *day < first || *day > last)
        return std::nullopt;
    return int(*day);
}
