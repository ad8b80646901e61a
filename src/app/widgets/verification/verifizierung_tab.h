#pragma once

#include "services/net/service_answer.h"
#include "services/verification/verifizierung_record.h"
#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AppLocalizations;
class LoadStateView;
class QScrollArea;
class VerificationAcceptanceSection;
class VerificationProgressCard;
class VerificationStageCard;
class VerificationStufe1Form;
class VerificationStufe2Form;
class VerificationStufe3Form;
class VerificationStufe4Form;
class VerificationStufe5Form;

// The profile dialog's verification tab: the progress of the five verification stages, a card
// per stage (open stages expand to their form, editable while open or rejected), and the
// documents accepted at registration. Everything is built once; a load or a choice updates it
// in place. A save or an upload reloads the record and fills again only the stage it saved,
// so what the member typed elsewhere stays.
class VerifizierungTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit VerifizierungTab(QString mitgliedernummer, QWidget *parent = nullptr);

    void retranslate() override;

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    bool isSaving() const { return m_isSaving; }
    bool isUploading() const { return m_isUploading; }
    const VerifizierungRecord &record() const { return m_record; }
    bool isStufe4Skipped() const;

    LoadStateView *loadState() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }
    VerificationProgressCard *progressCard() const { return m_progress; }
    VerificationStageCard *card(int stufe) const { return m_cards[size_t(stufe - 1)]; }
    VerificationAcceptanceSection *acceptances() const { return m_acceptances; }
    VerificationStufe1Form *stufe1Form() const { return m_stufe1; }
    VerificationStufe2Form *stufe2Form() const { return m_stufe2; }
    VerificationStufe3Form *stufe3Form() const { return m_stufe3; }
    VerificationStufe4Form *stufe4Form() const { return m_stufe4; }
    VerificationStufe5Form *stufe5Form() const { return m_stufe5; }

    // Loads the record again (the retry button does this).
    void reload();
    // Brings progress, unlocking, the cards and the fee boxes in line with the record and the
    // choices held now; no form is rebuilt.
    void refresh();

private:
    // `refill`: the stage whose form the answer fills again; 0 for every form.
    QCoro::Task<> loadVerifizierung(int refill);
    void fillForms(int refill);
    void setSaving(bool saving);

    QCoro::Task<> saveStufe1();
    QCoro::Task<> saveStufe2();
    void saveStufe3();
    void saveStufe4();
    void saveStufe5();
    QCoro::Task<> pickLeistungsbescheid();
    // No save or upload starts while one runs, nor from a read-only form.
    bool maySave(bool editable) const;
    // How a stage's save starts: nothing while maySave() says no (or without texts); a missing
    // choice shows its `missing` text. The choice, when the save may go on.
    std::optional<QString> choiceToSave(bool editable, const std::optional<QString> &choice,
                                        QString (AppLocalizations::*missing)() const);
    // Marks the tab saving and runs the shared save sequence on what `send` starts.
    void startSave(int stufe, QString (AppLocalizations::*confirmation)() const,
                   const std::function<QCoro::Task<ServiceAnswer<void>>()> &send);
    // The save sequence every stage shares once its own checks passed and m_isSaving is set.
    QCoro::Task<> finishSave(int stufe, QString confirmation,
                             QCoro::Task<ServiceAnswer<void>> request);
    // What a save's or an upload's answer shows: the error, or the confirmation (when there is
    // one) and a reload refilling `stufe`; `refused` when a refusal names no message.
    void reportSave(int stufe, const QString &confirmation, const ServiceAnswer<void> &answer,
                    const QString &refused);
    // The landline to send back: the record's, else the profile's; none when it could not be
    // read (the save then stops with the error shown).
    QCoro::Task<std::optional<QString>> landline();

    void showError(const QString &text);
    void showSuccess(const QString &text);

    QString m_mitgliedernummer;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    bool m_isSaving = false;
    bool m_isUploading = false;
    bool m_filled = false;
    int m_loadGeneration = 0;
    VerifizierungRecord m_record;

    LoadStateView *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    VerificationProgressCard *m_progress = nullptr;
    std::array<VerificationStageCard *, 5> m_cards{};
    VerificationAcceptanceSection *m_acceptances = nullptr;
    VerificationStufe1Form *m_stufe1 = nullptr;
    VerificationStufe2Form *m_stufe2 = nullptr;
    VerificationStufe3Form *m_stufe3 = nullptr;
    VerificationStufe4Form *m_stufe4 = nullptr;
    VerificationStufe5Form *m_stufe5 = nullptr;
};
