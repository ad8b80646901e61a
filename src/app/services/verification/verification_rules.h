#pragma once

#include "services/verification/verifizierung_stufe.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// How the verification record's five stages read and unlock: the status and note of a stage,
// which stage may be edited or opened, the progress, and the retroactive fee of stage 5.
class VerificationRules
{
public:
    static constexpr int stageCount = 5;
    // The payment stage, which a member on benefits skips.
    static constexpr int paymentStage = 4;

    static inline const QString offen = QStringLiteral("offen");
    static inline const QString ausgefuellt = QStringLiteral("ausgefuellt");
    static inline const QString geprueft = QStringLiteral("geprueft");
    static inline const QString abgelehnt = QStringLiteral("abgelehnt");

    // Statuses of stages 1 to 5 (index 0 to 4).
    using Statuses = std::array<QString, stageCount>;

    // The status of the first review naming stage n, "offen" when none does.
    static QString statusFor(const QList<VerifizierungStufe> &stufen, int n);
    static std::optional<QString> notizFor(const QList<VerifizierungStufe> &stufen, int n);
    static Statuses statuses(const QList<VerifizierungStufe> &stufen);

    static bool isDone(const QString &status)
    {
        return status == ausgefuellt || status == geprueft;
    }
    // Open and rejected stages can be edited; any other status (an unknown one too) cannot.
    static bool canEdit(const QString &status) { return status == offen || status == abgelehnt; }
    // A member on benefits (the four fee-exempt codes, chosen or stored) has no payment stage.
    static bool isStufe4Skipped(const std::optional<QString> &finanzielleSituation);

    static bool isUnlocked(int n, const Statuses &statuses, bool stufe4Skipped);
    // The stage a locked stage n waits for.
    static int previousStage(int n, bool stufe4Skipped);

    struct Progress
    {
        int count = 0;
        int total = stageCount;
        bool complete() const { return count == total; }
    };
    static Progress progress(const Statuses &statuses, bool stufe4Skipped);

    // Calendar months from start to end, days ignored: 31 August to 1 September is 1, the
    // same month 0; no bounds.
    static int monthsBetween(QDate start, QDate end);
    // months × the monthly fee with two decimals and a point ("175.00").
    static QString feeAmount(int months);
};
