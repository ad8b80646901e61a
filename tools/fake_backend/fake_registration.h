#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class FakeBackend;
struct RecordedRequest;
struct FakeResponse;

// The registration API's double under /api/public/wizard/, on a FakeBackend. Per applicant id
// it keeps the saved answers, the step last saved (its current step), when each stage was last
// saved, the uploaded benefits notices and the submission. check_age judges a birth date against
// its own "today" and reserves a member number ("A" and five digits); check_status answers
// {"success":false} for an unknown id, "nicht_verifiziert" while the form is filled and "neu"
// (or "waiting_for_parent_consent" for a minor) with a user id once submitted, with the stage
// records. Finalize makes them as the server does: one record "ausgefuellt" per stage that was
// filled in, none for the payment stage of a fee-exempt applicant. After the submission a
// correction saves stages 1 to 5 again and puts their record back to "ausgefuellt". Tests may
// set the records themselves. Every route stays scriptable: answers queued on the backend
// (FakeBackend::enqueue) come first.
class FakeRegistration : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Notice
    {
        qint64 id = 0;
        QString fileName;
        QString category;
        qint64 size = 0;
    };

    // One part of an upload's multipart body as it arrived.
    struct UploadPart
    {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray bytes;
    };

    struct Applicant
    {
        Json data = Json::object();
        QString currentStep = QStringLiteral("intro");
        QString mitgliedernummer;
        QList<Notice> notices;
        bool submitted = false;
        bool withdrawn = false;
        bool minor = false;
        qint64 userId = 0;
        // The stage records check_status reports; a list of objects as the server sends them.
        Json stufen = Json::array();
        // When each stage (1 to 8) was last saved.
        QMap<int, QDateTime> filledAt;
        bool active = false;
    };

    static constexpr const char *basePath = "/api/public/wizard/";
    static constexpr int maxNotices = 20;
    static constexpr qint64 maxTotalBytes = 100LL * 1000 * 1000;

    explicit FakeRegistration(FakeBackend &backend, QObject *parent = nullptr);
    // Takes its routes off the backend.
    ~FakeRegistration() override;

    // The applicant of an id, made when missing.
    Applicant &applicant(const QString &id);
    const Applicant *find(const QString &id) const;
    QStringList ids() const { return m_applicants.keys(); }

    // The day check_age counts ages from (the real date by default).
    void setToday(QDate today) { m_today = today; }
    // The duplicate case check_age reports from now on ("login", ...); none when empty.
    void setDuplicateAction(const QString &action) { m_duplicateAction = action; }
    // Whether check_age keeps the birth date it judged in the answers ("geburtsdatum").
    void setKeepCheckedBirthDate(bool keep) { m_keepCheckedBirthDate = keep; }
    // A failure code finalize answers (200, "success": false) instead of submitting.
    void setFinalizeFailureCode(const QString &code) { m_finalizeFailure = code; }
    // Delays (ms) of the next check_status answers, one each in order; later ones answer at
    // once. Two probes cross when the first waits longer than the second.
    void setStatusDelays(QList<int> delaysMs) { m_statusDelays = std::move(delaysMs); }
    // Whether withdraw succeeds for a submitted application (it answers "success": false
    // otherwise and withdraws nothing).
    void setWithdrawSucceeds(bool succeeds) { m_withdrawSucceeds = succeeds; }
    // Uploads keep the notice but stall after the answer's head: a line that dies mid-answer.
    void setStallUploads(bool stall) { m_stallUploads = stall; }

    // The parts of every upload request, in the order they arrived (refused ones too).
    const QList<QList<UploadPart>> &uploads() const { return m_uploads; }

    // The stage (1 to 8) a step's answers belong to, or 0 (intro).
    static int stageOf(const QString &step);
    // Whether the answers' financial situation frees the applicant from the fee, so the payment
    // stage is skipped.
    static bool isFeeExempt(const Json &data);

private:
    FakeResponse route(const QString &operation, const RecordedRequest &request);
    FakeResponse start(const QString &id);
    FakeResponse getState(const QString &id);
    FakeResponse saveStep(const QString &id, const Json &body);
    FakeResponse checkAge(const QString &id, const Json &body);
    FakeResponse checkStatus(const QString &id);
    FakeResponse checkStatusAnswer(const QString &id) const;
    FakeResponse finalize(const QString &id);
    FakeResponse withdraw(const QString &id);
    FakeResponse upload(const RecordedRequest &request);
    FakeResponse remove(const QString &id, const Json &body);
    Json files(const Applicant &applicant) const;
    // The records of a submitted application: one per filled stage, the payment stage left out
    // for a fee-exempt applicant.
    static Json stageRecords(const Applicant &applicant);

    QPointer<FakeBackend> m_backend;
    QHash<QString, Applicant> m_applicants;
    QDate m_today;
    QString m_duplicateAction;
    QString m_finalizeFailure;
    bool m_keepCheckedBirthDate = false;
    bool m_stallUploads = false;
    bool m_withdrawSucceeds = true;
    QList<int> m_statusDelays;
    QList<QList<UploadPart>> m_uploads;
    int m_nextNumber = 10001;
    qint64 m_nextUserId = 501;
    qint64 m_nextFileId = 9001;
};
