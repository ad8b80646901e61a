/*
 * Loads a member's verification record, spreads it over five stage forms and sends each stage back
 * to the service. A load stores the record in m_record, fills the forms and then calls refresh(),
 * which derives progress and card states from the record plus the choice held in the stage 3 form.
 * Saves pass maySave(), set m_isSaving and end in finishSave(); the upload keeps its own flag,
 * m_isUploading, and meets them in reportSave(), which starts the next load on success. The
 * coroutines test StillShown after each wait before they touch the tab again.
 */
#include "widgets/verification/verifizierung_tab.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/core/user_friendly_error.h"
#include "services/platform/file_picker.h"
#include "services/platform/platform_registry.h"
#include "services/verification/verification_rules.h"
#include "services/verification/verification_service.h"
#include "services/wizard/wizard_citizenship_bucket.h"
#include "services/wizard/wizard_membership_start.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/verification/verification_acceptance_section.h"
#include "widgets/verification/verification_progress_card.h"
#include "widgets/verification/verification_stage_card.h"
#include "widgets/verification/verification_stufe1_form.h"
#include "widgets/verification/verification_stufe2_form.h"
#include "widgets/verification/verification_stufe3_form.h"
#include "widgets/verification/verification_stufe4_form.h"
#include "widgets/verification/verification_stufe5_form.h"
#include "widgets/verification/verification_upload_card.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr const char *kVerifyTag = "VERIFY";

// The trimmed form text, or the stored value when the field was emptied.
QString verificationKept(const QString &typed, const QString &stored)
{
    // Callers pass trimmed text, so a field holding nothing but spaces counts as emptied and
    // yields the stored value.
    return typed.isEmpty() ? stored : typed;
}

} // namespace

VerifizierungTab::VerifizierungTab(QString mitgliedernummer, QWidget *parent)
    : QWidget(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
{
    setObjectName(QStringLiteral("VerifizierungTab"));
    const LoadStateView::ScrollingColumn body = LoadStateView::fillWithScrollingColumn(this);
    m_body = body.view;
    m_scroll = body.scroll;
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;
    column->setSpacing(12);

    m_progress = new VerificationProgressCard(content);
    column->addWidget(m_progress);
    m_stufe1 = new VerificationStufe1Form();
    m_stufe2 = new VerificationStufe2Form();
    m_stufe3 = new VerificationStufe3Form();
    m_stufe4 = new VerificationStufe4Form();
    m_stufe5 = new VerificationStufe5Form();
    // The order matters: forms[n - 1] goes into the card for stage n, so stage 4 takes forms[3].
    // This array and m_cards both have five slots, so stageCount must not exceed five.
    QWidget *forms[] = {m_stufe1, m_stufe2, m_stufe3, m_stufe4, m_stufe5};
    for (int n = 1; n <= VerificationRules::stageCount; ++n) {
        m_cards[size_t(n - 1)] = new VerificationStageCard(n, forms[n - 1], content);
        column->addWidget(m_cards[size_t(n - 1)]);
    }
    m_acceptances = new VerificationAcceptanceSection(content);
    column->addWidget(m_acceptances);
    column->addStretch();
    connect(m_body, &LoadStateView::retryRequested, this, &VerifizierungTab::reload);

    // The lambda is no coroutine itself; it calls the member coroutine and hands the task to
    // detach(), so nothing captured has to outlive the call. Stages 3 to 5 connect directly
    // because their save methods are plain functions that detach inside startSave().
    connect(m_stufe1, &VerificationStufe1Form::saveRequested, this,
            [this] { detach(saveStufe1(), kVerifyTag); });
    connect(m_stufe2, &VerificationStufe2Form::saveRequested, this,
            [this] { detach(saveStufe2(), kVerifyTag); });
    connect(m_stufe3, &VerificationStufe3Form::saveRequested, this, &VerifizierungTab::saveStufe3);
    connect(m_stufe3, &VerificationStufe3Form::uploadRequested, this,
            [this] { detach(pickLeistungsbescheid(), kVerifyTag); });
    // A new choice in stage 3 can skip or bring back stage 4, so the cards are recomputed at once,
    // before the choice is saved.
    connect(m_stufe3, &VerificationStufe3Form::choiceChanged, this, &VerifizierungTab::refresh);
    connect(m_stufe4, &VerificationStufe4Form::saveRequested, this, &VerifizierungTab::saveStufe4);
    connect(m_stufe5, &VerificationStufe5Form::saveRequested, this, &VerifizierungTab::saveStufe5);

    retranslate();
    // Runs on the still empty record, so that cards and forms have a defined state before the
    // first answer arrives.
    refresh();
    detach(loadVerifizierung(0), kVerifyTag);
}

bool VerifizierungTab::isStufe4Skipped() const
{
    // Reads the choice now in the form, not the stored one, so the result can differ from m_record
    // until stage 3 is saved.
    return VerificationRules::isStufe4Skipped(m_stufe3->finanzielleSituation());
}

void VerifizierungTab::reload()
{
    detach(loadVerifizierung(0), kVerifyTag);
}

void VerifizierungTab::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_progress->retranslate();
    for (VerificationStageCard *card : m_cards)
        card->retranslate();
    m_stufe1->retranslate();
    m_stufe2->retranslate();
    m_stufe3->retranslate();
    m_stufe4->retranslate();
    m_stufe5->retranslate();
    m_acceptances->retranslate();
}

void VerifizierungTab::refresh()
{
    // Two sources meet here: the statuses come from the loaded record, the skip from the form.
    // After a load the forms must therefore be filled first, or the skip would follow the previous
    // choice.
    const bool skipped = isStufe4Skipped();
    const VerificationRules::Statuses statuses = VerificationRules::statuses(m_record.stufen);
    const VerificationRules::Progress progress = VerificationRules::progress(statuses, skipped);
    if (progress.count != m_progress->count() || progress.total != m_progress->total())
        m_progress->setProgress(progress.count, progress.total);
    for (int n = 1; n <= VerificationRules::stageCount; ++n) {
        VerificationStageCard::Kind kind = VerificationStageCard::Kind::Locked;
        // Skipped is tested before unlocked, so a skipped payment stage never shows as open,
        // whatever its status. With stage 4 skipped, n = 4 gives Skipped, while the other stages
        // go through isUnlocked(), which is told of the skip too.
        if (n == VerificationRules::paymentStage && skipped)
            kind = VerificationStageCard::Kind::Skipped;
        else if (VerificationRules::isUnlocked(n, statuses, skipped))
            kind = VerificationStageCard::Kind::Open;
        card(n)->setState(kind, statuses[size_t(n - 1)],
                          VerificationRules::notizFor(m_record.stufen, n),
                          VerificationRules::previousStage(n, skipped));
    }
    // Editing depends on the status of the stage itself, here by zero-based index: statuses[0]
    // belongs to stage 1. Whether a stage has been reached is expressed by the card kind set
    // above.
    m_stufe1->setEditable(VerificationRules::canEdit(statuses[0]));
    m_stufe2->setEditable(VerificationRules::canEdit(statuses[1]));
    m_stufe3->setEditable(VerificationRules::canEdit(statuses[2]));
    m_stufe4->setEditable(VerificationRules::canEdit(statuses[3]));
    m_stufe5->setEditable(VerificationRules::canEdit(statuses[4]));
    m_stufe5->setFeeExempt(skipped);
}

void VerifizierungTab::fillForms(int refill)
{
    const VerifizierungPersonalData &stored = m_record.personalData;
    // Until one load has succeeded every form is filled, whatever stage was asked for. Afterwards
    // refill = 2 touches the member type alone, and text typed but not saved in stage 1 survives.
    const bool all = refill == 0 || !m_filled;
    if (all || refill == 1)
        m_stufe1->fill(stored);
    if (all || refill == 2)
        m_stufe2->setMitgliedsart(stored.mitgliedsart);
    if (all || refill == 3)
        m_stufe3->setFinanzielleSituation(stored.finanzielleSituation);
    if (all || refill == 4) {
        m_stufe4->setZahlungsmethode(stored.zahlungsmethode);
        m_stufe4->setZahlungstag(stored.zahlungstag);
    }
    if (all || refill == 5) {
        m_stufe5->setOption(stored.mitgliedschaftsbeginnOption);
        m_stufe5->setDatum(stored.mitgliedschaftsbeginnDatum);
    }
    m_filled = true;
}

QCoro::Task<> VerifizierungTab::loadVerifizierung(int refill)
{
    // Created before the wait so that it can tell afterwards whether the tab may still be touched.
    StillShown shown(this);
    // Each load takes a new number. If a retry starts load 2 while load 1 is waiting, the answer
    // to load 1 finds 1 != 2 and is dropped; m_isLoading stays true until load 2 ends it.
    const int generation = ++m_loadGeneration;
    m_isLoading = true;
    m_error.reset();
    m_body->showLoading();

    const ServiceAnswer<VerifizierungRecord> answer =
        co_await VerificationService::instance().load();
    // A newer load has started meanwhile: its answer is the one to show.
    if (!shown || generation != m_loadGeneration)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    m_isLoading = false;
    // A failed load leaves m_record, the forms and m_filled as they were, so a first load that
    // fails still leads to a complete fill on the next success.
    if (!answer) {
        m_error = failureText(l10n, answer.failure(), QString::fromLatin1(kVerifyTag),
                              l10n ? l10n->errorLoading() : QStringLiteral("Fehler beim Laden"));
        m_body->showError(*m_error);
        co_return;
    }
    m_record = answer.value();
    // Forms come before refresh(), which reads the stage 3 choice to decide on the skip.
    fillForms(refill);
    for (VerificationStageCard *stageCard : m_cards)
        stageCard->setExpanded(false);
    m_acceptances->setAcceptances(m_record.documentAcceptances);
    refresh();
    m_body->showContent();
}

void VerifizierungTab::setSaving(bool saving)
{
    m_isSaving = saving;
    m_stufe1->setSaving(saving);
    m_stufe2->setSaving(saving);
    // Stage 3 also holds the upload, so its form stays busy while either flag is set. During an
    // upload with no save running, stage 3 gets true and the other four get false; maySave() still
    // refuses their saves.
    m_stufe3->setSaving(saving || m_isUploading);
    m_stufe4->setSaving(saving);
    m_stufe5->setSaving(saving);
}

void VerifizierungTab::showError(const QString &text)
{
    Snackbar::showError(this, text);
}

void VerifizierungTab::showSuccess(const QString &text)
{
    Snackbar::showSuccess(this, text);
}

QCoro::Task<std::optional<QString>> VerifizierungTab::landline()
{
    // Presence decides, not content: a stored empty number is returned as it is, without asking
    // the service.
    if (m_record.personalData.telefonFix)
        co_return m_record.personalData.telefonFix;
    StillShown shown(this);
    const ServiceAnswer<QString> answer =
        co_await VerificationService::instance().loadLandline(m_mitgliedernummer);
    // An empty result means either that the tab is no longer shown or that the read failed.
    // Callers check their own StillShown first, so they release the saving state only in the
    // second case.
    if (!shown)
        co_return std::nullopt;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!answer) {
        showError(failureText(l10n, answer.failure(), QString::fromLatin1(kVerifyTag),
                              l10n ? l10n->notifError() : QStringLiteral("Fehler")));
        co_return std::nullopt;
    }
    co_return answer.value();
}

QCoro::Task<> VerifizierungTab::saveStufe1()
{
    if (!maySave(m_stufe1->isEditable()))
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        co_return;
    using F = VerificationStufe1Form;
    const F::Field required[] = {
        F::Vorname,      F::Nachname, F::Strasse,      F::Hausnummer,
        F::Plz,          F::Ort,      F::TelefonMobil, F::Staatsangehoerigkeit,
        F::Muttersprache};
    // One missing value is enough to stop the save, and one message covers them all. The birth
    // date is tested apart because it is an optional date and not a text field.
    bool complete = m_stufe1->geburtsdatum().has_value();
    for (F::Field field : required)
        complete = complete && !m_stufe1->trimmed(field).isEmpty();
    if (!complete) {
        showError(l10n->fillRequiredFields());
        co_return;
    }
    // Residence status is demanded only in the third country bucket, where both an unset and an
    // empty value are refused. In other buckets it is sent as found.
    const std::optional<QString> residence = m_stufe1->aufenthaltsstatus();
    if (m_stufe1->bucket() == WizardCitizenshipBucket::thirdCountry
        && (!residence || residence->isEmpty())) {
        showError(l10n->wizardStufe1dAufenthaltRequired());
        co_return;
    }

    StillShown shown(this);
    // Set before the landline is fetched, so that a second click during that wait is turned away
    // by maySave(). Each exit below that leaves the tab shown has to clear it again.
    setSaving(true);
    const std::optional<QString> fix = co_await landline();
    if (!shown)
        co_return;
    if (!fix) {
        setSaving(false);
        co_return;
    }
    const VerifizierungPersonalData &stored = m_record.personalData;
    PersonalDataUpdate fields;
    fields.vorname = m_stufe1->trimmed(F::Vorname);
    fields.nachname = m_stufe1->trimmed(F::Nachname);
    fields.strasse = m_stufe1->trimmed(F::Strasse);
    fields.hausnummer = m_stufe1->trimmed(F::Hausnummer);
    fields.plz = m_stufe1->trimmed(F::Plz);
    fields.ort = m_stufe1->trimmed(F::Ort);
    // The second first name and the federal state are taken from the record, not from the form,
    // and go back unchanged.
    fields.vorname2 = stored.vorname2;
    fields.bundesland = stored.bundesland;
    // Not among the required fields, so an emptied country is sent as an empty string here,
    // whereas stage 2 would send the stored one. The birth name, email and birth place are
    // likewise sent as typed.
    fields.land = m_stufe1->trimmed(F::Land);
    fields.telefonMobil = m_stufe1->trimmed(F::TelefonMobil);
    fields.telefonFix = fix;
    fields.geburtsname = m_stufe1->trimmed(F::Geburtsname);
    fields.email = m_stufe1->trimmed(F::Email);
    // The dereference relies on the completeness check above. The ISO pattern is independent of
    // the locale: 5 March 1990 becomes "1990-03-05".
    fields.geburtsdatum = m_stufe1->geburtsdatum()->toString(QStringLiteral("yyyy-MM-dd"));
    fields.geburtsort = m_stufe1->trimmed(F::Geburtsort);
    fields.geschlecht = m_stufe1->geschlecht();
    fields.familienstand = m_stufe1->familienstand();
    fields.staatsangehoerigkeit = m_stufe1->trimmed(F::Staatsangehoerigkeit);
    fields.aufenthaltsstatus = residence;
    fields.muttersprache = m_stufe1->trimmed(F::Muttersprache);
    // The task can be moved but not copied, so it is built here and handed over to finishSave(),
    // which waits for it and clears the saving state.
    QCoro::Task<ServiceAnswer<void>> request =
        VerificationService::instance().savePersonalData(std::move(fields));
    co_await finishSave(1, l10n->personalDataSaved(), std::move(request));
}

QCoro::Task<> VerifizierungTab::saveStufe2()
{
    // The returned choice is used just as a yes or no; the member type is read from the form again
    // when the fields are assembled. A yes also means that localizations were found.
    if (!choiceToSave(m_stufe2->isEditable(), m_stufe2->mitgliedsart(),
                      &AppLocalizations::selectMemberType))
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    StillShown shown(this);
    setSaving(true);
    const std::optional<QString> fix = co_await landline();
    if (!shown)
        co_return;
    if (!fix) {
        setSaving(false);
        co_return;
    }
    // Stage 2 edits only the member type: everything else goes back as typed, or as stored
    // where the field was emptied, never as a blank that would erase it.
    using F = VerificationStufe1Form;
    const VerifizierungPersonalData &stored = m_record.personalData;
    PersonalDataUpdate fields;
    fields.vorname = verificationKept(m_stufe1->trimmed(F::Vorname), stored.vorname);
    fields.nachname = verificationKept(m_stufe1->trimmed(F::Nachname), stored.nachname);
    fields.strasse = verificationKept(m_stufe1->trimmed(F::Strasse), stored.strasse);
    fields.hausnummer = verificationKept(m_stufe1->trimmed(F::Hausnummer), stored.hausnummer);
    fields.plz = verificationKept(m_stufe1->trimmed(F::Plz), stored.plz);
    fields.ort = verificationKept(m_stufe1->trimmed(F::Ort), stored.ort);
    fields.vorname2 = stored.vorname2;
    fields.bundesland = stored.bundesland;
    fields.land = verificationKept(m_stufe1->trimmed(F::Land), stored.land);
    fields.telefonMobil = verificationKept(m_stufe1->trimmed(F::TelefonMobil), stored.telefonMobil);
    fields.telefonFix = fix;
    fields.mitgliedsart = m_stufe2->mitgliedsart();
    QCoro::Task<ServiceAnswer<void>> request =
        VerificationService::instance().savePersonalData(std::move(fields));
    co_await finishSave(2, l10n->memberTypeSaved(), std::move(request));
}

void VerifizierungTab::saveStufe3()
{
    const std::optional<QString> code = choiceToSave(
        m_stufe3->isEditable(), m_stufe3->finanzielleSituation(), &AppLocalizations::selectOption);
    if (!code)
        return;
    // The choice is captured by value, so the request does not depend on the form's later state.
    startSave(3, &AppLocalizations::financialSaved,
              [code] { return VerificationService::instance().saveFinanzielleSituation(*code); });
}

void VerifizierungTab::saveStufe4()
{
    const std::optional<QString> methode =
        choiceToSave(m_stufe4->isEditable(), m_stufe4->zahlungsmethode(),
                     &AppLocalizations::selectPaymentMethod);
    if (!methode)
        return;
    // The payment day is optional: unlike the method, a missing one does not stop the save and is
    // passed on unset.
    const std::optional<int> tag = m_stufe4->zahlungstag();
    startSave(4, &AppLocalizations::paymentDataSaved, [methode, tag] {
        return VerificationService::instance().saveZahlungsdaten(*methode, tag);
    });
}

void VerifizierungTab::saveStufe5()
{
    const std::optional<QString> option =
        choiceToSave(m_stufe5->isEditable(), m_stufe5->option(), &AppLocalizations::selectOption);
    if (!option)
        return;
    // Must come before the date is dereferenced below. The localizations need no test here, since
    // choiceToSave() returns no option without them.
    if (*option == WizardMembershipStart::anderesDatum && !m_stufe5->datum()) {
        showError(AppLocalizations::of(this)->selectDate());
        return;
    }
    // Three cases: the founding date comes from the settings, another date from the form, and any
    // other option is sent without a date. A chosen 1 July 2024 goes out as "2024-07-01".
    std::optional<QString> datum;
    if (*option == WizardMembershipStart::gruendungsdatum)
        datum = AppSettings::foundingDate().toString(QStringLiteral("yyyy-MM-dd"));
    else if (*option == WizardMembershipStart::anderesDatum)
        datum = m_stufe5->datum()->toString(QStringLiteral("yyyy-MM-dd"));
    startSave(5, &AppLocalizations::membershipStartSaved, [option, datum] {
        return VerificationService::instance().saveMitgliedschaftsbeginn(*option, datum);
    });
}

bool VerifizierungTab::maySave(bool editable) const
{
    return !m_isSaving && !m_isUploading && editable;
}

std::optional<QString> VerifizierungTab::choiceToSave(bool editable,
                                                      const std::optional<QString> &choice,
                                                      QString (AppLocalizations::*missing)() const)
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    // A refused save ends silently, while a missing choice is reported. Both return an empty
    // optional, so callers stop in either case without telling them apart.
    if (!maySave(editable) || !l10n)
        return std::nullopt;
    if (!choice)
        showError((l10n->*missing)());
    return choice;
}

void VerifizierungTab::startSave(int stufe, QString (AppLocalizations::*confirmation)() const,
                                 const std::function<QCoro::Task<ServiceAnswer<void>>()> &send)
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    const QString confirmed = l10n ? (l10n->*confirmation)() : QString();
    // The flag goes up before send() runs, so the tab is already marked when the request is
    // created. send() is called once, within this call, so a reference to it is enough.
    setSaving(true);
    QCoro::Task<ServiceAnswer<void>> request = send();
    detach(finishSave(stufe, confirmed, std::move(request)), kVerifyTag);
}

// Confirmation and request are taken by value because the coroutine outlives the call that starts
// it; references to a caller's locals would dangle after the first suspension.
QCoro::Task<> VerifizierungTab::finishSave(int stufe, QString confirmation,
                                           QCoro::Task<ServiceAnswer<void>> request)
{
    StillShown shown(this);
    const ServiceAnswer<void> answer = co_await std::move(request);
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    reportSave(stufe, confirmation, answer, l10n ? l10n->notifError() : QStringLiteral("Fehler"));
    setSaving(false);
}

void VerifizierungTab::reportSave(int stufe, const QString &confirmation,
                                  const ServiceAnswer<void> &answer, const QString &refused)
{
    // On failure there is no reload, so what the member entered stays in the form for another try.
    if (!answer) {
        showError(failureText(AppLocalizations::of(this), answer.failure(),
                              QString::fromLatin1(kVerifyTag), refused));
        return;
    }
    if (!confirmation.isEmpty())
        showSuccess(confirmation);
    // Reads the record back from the service instead of patching m_record, so new statuses arrive
    // together with the values. Passing the stage limits the refill: after a save of stage 4,
    // fillForms(4) sets payment method and day.
    detach(loadVerifizierung(stufe), kVerifyTag);
}

QCoro::Task<> VerifizierungTab::pickLeistungsbescheid()
{
    // The upload has no form choice to test, so it passes true and depends on the two busy flags
    // alone.
    if (!maySave(true))
        co_return;
    StillShown shown(this);
    std::shared_ptr<FilePicker> picker = PlatformRegistry::instance().find<FilePicker>();
    if (!picker) {
        Console::line("Verification", QStringLiteral("No file picker on this platform"));
        co_return;
    }
    FilePicker::Request request;
    request.parent = this;
    request.extensions = {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                          QStringLiteral("png")};
    const FilePicker::Picked pickedAnswer = co_await FilePicker::pick(request);
    if (pickedAnswer.failure)
        Console::line("Verification", *pickedAnswer.failure);
    const QStringList &picked = pickedAnswer.files;
    // Covers a tab that is no longer shown and an empty selection, as when the member cancels;
    // neither shows a message.
    if (!shown || picked.isEmpty())
        co_return;
    const QString path = picked.first();
    // The size is checked before anything is sent.
    if (QFileInfo(path).size() > AppSettings::maxUploadBytes) {
        if (const AppLocalizations *l10n = AppLocalizations::of(this))
            showError(l10n->fileTooLarge());
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    // The guarded pointer turns null if the card is destroyed during the upload, so the code after
    // the wait can test it.
    QPointer<VerificationUploadCard> uploadCard = new VerificationUploadCard();
    if (navigator)
        navigator->showDialog(uploadCard, DialogOptions{false, DialogPlacement::Center});
    m_isUploading = true;
    // The saving value does not change; the call passes the new upload flag on to the stage 3
    // form.
    setSaving(m_isSaving);

    const ServiceAnswer<void> answer =
        co_await VerificationService::instance().uploadLeistungsbescheid(path);
    // Closed before the check on the tab, so the card does not stay open when the tab has gone in
    // the meantime.
    if (uploadCard)
        uploadCard->done(QDialog::Accepted);
    // Without a navigator the card was never shown and has no parent, so it has to be deleted
    // here.
    if (!navigator && uploadCard)
        delete uploadCard;
    if (!shown)
        co_return;
    // Cleared before reportSave(), so the busy state has ended on success and failure alike. Stage
    // 3 is the one refilled, as the upload belongs to it.
    m_isUploading = false;
    setSaving(m_isSaving);
    const AppLocalizations *l10n = AppLocalizations::of(this);
    reportSave(3, l10n ? l10n->leistungsbescheidUploaded() : QString(), answer,
               l10n ? l10n->uploadFailed() : QString());
}
