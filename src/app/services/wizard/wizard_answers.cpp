#include "services/wizard/wizard_answers.h"

#include "services/net/api_result.h"
#include "services/wizard/wizard_age_status.h"
#include "services/wizard/wizard_duplicate_action.h"
#include "services/wizard/wizard_step.h"

#include <limits>
#include <stdexcept>
#include <string>

void WizardAnswers::wrongType(const char *key)
{
    throw std::runtime_error(std::string("unexpected type of \"") + key + "\"");
}

void WizardAnswers::missing(const char *key)
{
    throw std::runtime_error(std::string("missing \"") + key + "\"");
}

const WizardAnswers::Json *WizardAnswers::member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> WizardAnswers::optionalText(const Json &object, const char *key)
{
    const auto *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key);
    return QString::fromStdString(value->get<std::string>());
}

QString WizardAnswers::requiredText(const Json &object, const char *key)
{
    std::optional<QString> text = optionalText(object, key);
    if (!text)
        missing(key);
    return *text;
}

void WizardAnswers::optionalNumber(const Json &object, const char *key)
{
    const auto *value = member(object, key);
    if (value && !value->is_number())
        wrongType(key);
}

const WizardAnswers::Json *WizardAnswers::optionalList(const Json &object, const char *key)
{
    const auto *value = member(object, key);
    if (value && !value->is_array())
        wrongType(key);
    return value;
}

bool WizardAnswers::isTrue(const Json &object, const char *key)
{
    const auto *value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

namespace {

using Json = WizardAnswers::Json;

// A stage-record date: "YYYY-MM-DD HH:MM:SS" as local time; anything else gives nothing.
std::optional<QDateTime> wizardParseDt(const Json &object, const char *key)
{
    const auto *value = WizardAnswers::member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

WizardStufeApproval wizardParseApproval(const Json &object)
{
    WizardStufeApproval approval;
    if (auto decision = WizardAnswers::optionalText(object, "decision"))
        approval.decision = *decision;
    if (auto name = WizardAnswers::optionalText(object, "approver_name"))
        approval.approverName = *name;
    approval.approvedAt = wizardParseDt(object, "approved_at");
    return approval;
}

WizardStufeStatus wizardParseStufe(const Json &object)
{
    WizardStufeStatus stufe;
    const auto *number = WizardAnswers::member(object, "stufe");
    if (!number || !number->is_number())
        throw std::runtime_error("stage record without \"stufe\"");
    // Stages are counted from one; a number no int holds is no stage.
    const auto whole = ApiResult::truncated(number->get<double>());
    if (!whole || *whole < std::numeric_limits<int>::min()
        || *whole > std::numeric_limits<int>::max())
        throw std::runtime_error("stage record with \"stufe\" out of range");
    stufe.stufe = int(*whole);
    if (auto status = WizardAnswers::optionalText(object, "status"))
        stufe.status = *status;
    stufe.ausgefuelltAm = wizardParseDt(object, "ausgefuellt_am");
    stufe.geprueftAm = wizardParseDt(object, "geprueft_am");
    if (const auto *note = WizardAnswers::member(object, "notiz");
        note && note->is_string() && !note->get<std::string>().empty())
        stufe.notiz = QString::fromStdString(note->get<std::string>());
    if (const auto *approvals = WizardAnswers::optionalList(object, "approvals")) {
        for (const auto &item : *approvals) {
            if (item.is_object())
                stufe.approvals.append(wizardParseApproval(item));
        }
    }
    return stufe;
}

} // namespace

WizardBescheidFile WizardAnswers::file(const Json &object)
{
    const auto *id = member(object, "id");
    if (!id)
        missing("id");
    if (!id->is_number())
        wrongType("id");
    // A number past 64 bits is no file id.
    const auto whole = ApiResult::truncated(id->get<double>());
    if (!whole)
        wrongType("id");
    WizardBescheidFile read;
    read.id = *whole;
    read.fileName = optionalText(object, "file_name").value_or(QString());
    optionalText(object, "file_path");
    optionalNumber(object, "file_size");
    optionalText(object, "mime_type");
    return read;
}

QList<WizardBescheidFile> WizardAnswers::files(const Json &object, const char *key)
{
    QList<WizardBescheidFile> read;
    if (const auto *list = optionalList(object, key)) {
        for (const auto &item : *list) {
            if (item.is_object())
                read.append(file(item));
        }
    }
    return read;
}

std::optional<WizardStatusProbe> WizardAnswers::statusProbe(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    // Only the boolean true counts; "true" or 1 do not.
    const auto success = answer.find("success");
    if (success == answer.end() || !success->is_boolean() || !success->get<bool>())
        return std::nullopt;
    WizardStatusProbe probe;
    if (const auto *stufen = optionalList(answer, "stufen")) {
        for (const auto &item : *stufen) {
            if (item.is_object())
                probe.stufen.append(wizardParseStufe(item));
        }
    }
    probe.mitgliedernummer = optionalText(answer, "mitgliedernummer");
    if (const auto *userId = member(answer, "user_id")) {
        if (!userId->is_number())
            wrongType("user_id");
        // A number past 64 bits is no user id.
        const auto id = ApiResult::truncated(userId->get<double>());
        if (!id)
            wrongType("user_id");
        probe.userId = *id;
    }
    probe.status = optionalText(answer, "status");
    probe.isActive = isTrue(answer, "is_active");
    probe.isMinor = isTrue(answer, "is_minor");
    return probe;
}

WizardStartResult WizardAnswers::startResult(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    requiredText(answer, "anonymous_id");
    const QString step = requiredText(answer, "current_step");
    return WizardStartResult{wizardStepFromName(step)};
}

WizardState WizardAnswers::state(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    WizardState state;
    state.mitgliedernummer = optionalText(answer, "mitgliedernummer");
    if (const auto step = answer.find("current_step"); step != answer.end())
        state.currentStep = *step;
    if (const auto *data = member(answer, "data")) {
        if (!data->is_object())
            wrongType("data");
        state.data = *data;
    }
    state.leistungsbescheidFiles = files(answer, "leistungsbescheid_files");
    return state;
}

std::optional<WizardCheckAgeResult> WizardAnswers::checkAgeResult(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    const std::optional<QString> statusName = optionalText(answer, "status");
    const std::optional<WizardAgeStatus> status =
        statusName ? wizardAgeStatusFromName(*statusName) : std::nullopt;
    if (!status)
        return std::nullopt;
    WizardCheckAgeResult result;
    result.status = *status;
    if (const auto *duplicate = member(answer, "duplicate")) {
        if (!duplicate->is_object())
            wrongType("duplicate");
        if (isTrue(*duplicate, "found")) {
            if (const auto action = optionalText(*duplicate, "action"))
                result.duplicateAction = wizardDuplicateActionFromName(*action);
        }
    }
    return result;
}

WizardFinalizeResult WizardAnswers::finalizeResult(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    WizardFinalizeResult result;
    result.mitgliedernummer = requiredText(answer, "mitgliedernummer");
    const auto *userId = member(answer, "user_id");
    if (!userId)
        missing("user_id");
    if (!userId->is_number())
        wrongType("user_id");
    requiredText(answer, "status");
    result.isMinor = isTrue(answer, "is_minor");
    result.message = optionalText(answer, "message").value_or(QString());
    return result;
}

QList<WizardBescheidFile> WizardAnswers::uploadedFiles(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    QList<WizardBescheidFile> read = files(answer, "files");
    if (const auto *single = member(answer, "file")) {
        if (single->is_object())
            file(*single);
    }
    optionalNumber(answer, "total_bytes");
    return read;
}

std::optional<QString> WizardAnswers::failureCode(const Json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto *code = member(answer, "code");
    if (!code || !code->is_string())
        return std::nullopt;
    return QString::fromStdString(code->get<std::string>());
}

std::optional<QString> WizardAnswers::failureMessage(const Json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto *value = member(answer, "message");
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}
