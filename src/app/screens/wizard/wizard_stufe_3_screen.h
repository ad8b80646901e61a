#pragma once

#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_bescheid_file.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ElidedLabel;
class ProgressRing;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RoundedPanel;
class WizardChoiceCard;
class WizardNoticeBox;

// Stage 3 of the membership application: the financial situation and, for a benefit that
// exempts from the fee, the benefits notices. The driver shows it for the server's step
// "3_upload" as well; it always saves under "3".
//
// Uploads and deletions take effect on the server at once, one at a time; each file of a run is
// counted against the list the previous answer returned. "Weiter" stays usable meanwhile: it
// waits for the run (or deletion) to end and then saves, or, when a file of the run failed,
// saves nothing and leaves the page with the run's notice.
class WizardStufe3Screen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe3Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    std::optional<QString> finanzielleSituation() const { return m_finanzielleSituation; }
    const QList<WizardBescheidFile> &files() const { return m_files; }
    bool isUploading() const { return m_uploading; }

    // The add tile's tap: the sheet with its one entry.
    void showAttachmentSheet();
    // Uploads the files one after another (started, not awaited); nothing while a run or a
    // deletion is under way.
    void uploadFiles(QStringList paths);
    void deleteFile(WizardBescheidFile file);

    // Parts, for tests and the gallery: the tiles in the order of
    // WizardFinancialSituation::codes().
    const QList<WizardChoiceCard *> &tiles() const { return m_tiles; }
    QWidget *exemptBlock() const { return m_exemptBlock; }
    QWidget *regularBlock() const { return m_regularBlock; }
    RoundedPanel *addTile() const { return m_addTile; }
    QLabel *addTileTitle() const { return m_addTitle; }
    QLabel *addTileHint() const { return m_addHint; }
    QLabel *counterLabel() const { return m_counter; }
    // One per notice, in the order of files().
    const QList<ElidedLabel *> &rowNames() const { return m_rowNames; }
    const QList<QLabel *> &rowIcons() const { return m_rowIcons; }
    const QList<QToolButton *> &deleteButtons() const { return m_deleteButtons; }

    // The icon of a notice's row: "picture_as_pdf" for a name ending in ".pdf" (any case),
    // "image" otherwise.
    static QString fileIconName(const QString &fileName);

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    std::optional<Notice> checkBeforeSave() override;
    QCoro::Task<bool> readyToSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    struct Run;

    void choose(const QString &code);
    void refreshChoice();
    void refreshUploads();
    void rebuildRows();
    void notify(const QString &text, Snackbar::Kind kind);
    QCoro::Task<> runPickFromFiles();
    QCoro::Task<> runUpload(QStringList paths);
    QCoro::Task<> runDelete(WizardBescheidFile file);

    std::optional<QString> m_finanzielleSituation;
    QList<WizardBescheidFile> m_files;
    bool m_uploading = false;
    // The upload run or deletion under way (or the last one).
    std::shared_ptr<Run> m_run;
    bool m_picking = false;
    // Which block was shown last: none, the exempt one or the regular one.
    int m_shownBlock = -1;

    QList<WizardChoiceCard *> m_tiles;
    QWidget *m_exemptBlock = nullptr;
    WizardNoticeBox *m_exemptBox = nullptr;
    QWidget *m_regularBlock = nullptr;
    WizardNoticeBox *m_regularBox = nullptr;
    RoundedPanel *m_addTile = nullptr;
    QLabel *m_addIcon = nullptr;
    ProgressRing *m_addSpinner = nullptr;
    QLabel *m_addTitle = nullptr;
    QLabel *m_addHint = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<ElidedLabel *> m_rowNames;
    QList<QLabel *> m_rowIcons;
    QList<QToolButton *> m_deleteButtons;
};
