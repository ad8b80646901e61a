#include "services/appointments/termine_answer.h"

#include "services/net/api_result.h"

#include <climits>
#include <stdexcept>

bool TermineAnswer::isList(const Json &answer)
{
    if (!answer.is_object())
        return false;
    const auto list = answer.find("termine");
    if (list != answer.end() && list->is_array())
        return true;
    const Json *success = ApiResult::member(answer, "success");
    return success && ApiResult::flagValue(*success);
}

int TermineAnswer::pendingCount(const Json &answer)
{
    const auto count = ApiResult::integer(answer, "pending_count");
    if (!count || *count < INT_MIN || *count > INT_MAX)
        return 0;
    return int(*count);
}

QList<Termin> TermineAnswer::termine(const Json &answer)
{
    QList<Termin> termine;
    if (!answer.is_object())
        return termine;
    const auto it = answer.find("termine");
    if (it == answer.end() || it->is_null())
        return termine;
    if (!it->is_array())
        throw std::runtime_error("\"termine\" is not a list");
    termine.reserve(qsizetype(it->size()));
    for (const Json &element : *it)
        termine.append(Termin::fromJson(element));
    return termine;
}

ServiceAnswer<TermineList> TermineAnswer::read(const Json &answer)
{
    // A refusal says so; an answer without "success" is read for its list, when it has one.
    if (const Json *success = ApiResult::member(answer, "success");
        success && !ApiResult::flagValue(*success)) {
        const QString message = ApiResult::textOr(answer, "message");
        return ServiceFailure::refused(
            std::nullopt, message.isEmpty() ? QStringLiteral("success is false") : message);
    }
    if (!isList(answer)) {
        QString message = ApiResult::textOr(answer, "message");
        if (message.isEmpty())
            message = ApiResult::textOr(answer, "error");
        return ServiceFailure::refused(
            std::nullopt, message.isEmpty() ? QStringLiteral("no list of appointments") : message);
    }
    TermineList list;
    list.termine = termine(answer);
    list.pendingCount = pendingCount(answer);
    return list;
}

ServiceAnswer<void> TermineAnswer::readResponse(const Json &answer)
{
    const Json *success = ApiResult::member(answer, "success");
    if (success && success->is_boolean() && success->get<bool>())
        return {};
    const QString message = ApiResult::textOr(answer, "message");
    return ServiceFailure::refused(message.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(message));
}
