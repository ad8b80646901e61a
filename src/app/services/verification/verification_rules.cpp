#include "services/verification/verification_rules.h"

#include "services/core/app_settings.h"
#include "services/wizard/wizard_financial_situation.h"

QString VerificationRules::statusFor(const QList<VerifizierungStufe> &stufen, int n)
{
    for (const VerifizierungStufe &stufe : stufen) {
        if (stufe.stufe == n)
            return stufe.status;
    }
    return offen;
}

std::optional<QString> VerificationRules::notizFor(const QList<VerifizierungStufe> &stufen, int n)
{
    for (const VerifizierungStufe &stufe : stufen) {
        if (stufe.stufe == n)
            return stufe.notiz;
    }
    return std::nullopt;
}

VerificationRules::Statuses VerificationRules::statuses(const QList<VerifizierungStufe> &stufen)
{
    Statuses all;
    for (int n = 1; n <= stageCount; ++n)
        all[n - 1] = statusFor(stufen, n);
    return all;
}

bool VerificationRules::isStufe4Skipped(const std::optional<QString> &finanzielleSituation)
{
    return finanzielleSituation && WizardFinancialSituation::isFeeExempt(*finanzielleSituation);
}

bool VerificationRules::isUnlocked(int n, const Statuses &statuses, bool stufe4Skipped)
{
    if (n == 1)
        return true;
    if (n < 1 || n > stageCount)
        return false;
    if (n == paymentStage && stufe4Skipped)
        return false;
    return isDone(statuses[previousStage(n, stufe4Skipped) - 1]);
}

int VerificationRules::previousStage(int n, bool stufe4Skipped)
{
    if (n == paymentStage + 1 && stufe4Skipped)
        return paymentStage - 1;
    return n - 1;
}

VerificationRules::Progress VerificationRules::progress(const Statuses &statuses,
                                                        bool stufe4Skipped)
{
    Progress progress;
    progress.total = stufe4Skipped ? stageCount - 1 : stageCount;
    for (int n = 1; n <= stageCount; ++n) {
        if (n == paymentStage && stufe4Skipped)
            continue;
        if (isDone(statuses[n - 1]))
            ++progress.count;
    }
    return progress;
}

int VerificationRules::monthsBetween(QDate start, QDate end)
{
    return (end.year() - start.year()) * 12 + (end.month() - start.month());
}

QString VerificationRules::feeAmount(int months)
{
    return QString::number(months * AppSettings::monthlyFeeEuro, 'f', 2);
}
