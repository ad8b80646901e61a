/*
 * Lets the applicant pick a financial situation and, for a fee-exempt one, manage the notices kept
 * on the server. A tapped tile goes through choose() to refreshChoice(), which marks the tile and
 * swaps the block below. Picked paths flow from the sheet through runPickFromFiles() and
 * uploadFiles() into runUpload(), whose answers replace m_files and rebuild the rows. Uploads and
 * deletions share m_uploading as their lock and m_run as their outcome, so one excludes the other.
 * A save during such work suspends in readyToSave() until Run::end() wakes it, so every way out of
 * a started run has to call end().
 */
#include "screens/wizard/wizard_stufe_3_screen.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/platform/file_picker.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_api.h"
#include "services/wizard/wizard_financial_situation.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_attachment_sheet.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_notice_box.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// An upload run or a deletion, as a save pressed meanwhile waits for it: whether it has ended
// and whether every file of it went through.
struct WizardStufe3Screen::Run
{
    // Lets a save that arrives after the end go on without suspending.
    bool ended = false;
    // An upload run never sets this back to false: one refused file among several that went
    // through still holds back the waiting save.
    bool failed = false;
    // Coroutines suspended in co_await on this run. The handles don't own anything; they stay here
    // until end() takes them out.
    std::vector<std::coroutine_handle<>> waiters;

    // The awaitable for a run. It holds its own shared_ptr, so the Run outlives the wait even when
    // m_run is pointed at a later run meanwhile.
    struct Waiter
    {
        std::shared_ptr<Run> run;

        bool await_ready() const noexcept { return run->ended; }
        // Returning void suspends the caller unconditionally, so from here on it depends on end()
        // to be resumed.
        void await_suspend(std::coroutine_handle<> handle) { run->waiters.push_back(handle); }
        // True when everything went through.
        bool await_resume() const noexcept { return !run->failed; }
    };

    // Marks the run as ended and wakes the waiters. Set `failed` before calling this, as the
    // waiters read it when they resume. The exchange empties the list first, so no handle can be
    // resumed twice, and a waiter that comes later finds `ended` set and isn't queued.
    void end()
    {
        ended = true;
        // From the event loop, so the run's own coroutine has finished its step first.
        for (const auto waiter : std::exchange(waiters, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
};

namespace {

constexpr std::chrono::milliseconds stufe3FadeIn{250};

// A wrapping label that shows its text literally and lets mouse events through, so that a tap on a
// text within the add tile reaches the tile.
QLabel *stufe3Label(const QFont &font, const QColor &color = Qt::white)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The tiles' icons and their colours, in the order of the codes.
struct Stufe3TileLook
{
    const char *icon;
    QRgb color;
};
// Indexed by the position in WizardFinancialSituation::codes(), so it needs an entry for each
// code, and a change of order there has to be made here too.
constexpr Stufe3TileLook stufe3TileLooks[] = {
    {"account_balance", 0xFFFFC107}, // amber
    {"security", 0xFF81D4FA},        // light blue
    {"work", 0xFFFF7043},            // deep orange
    {"local_hospital", 0xFFF48FB1},  // pink
    {"card_travel", 0xFF69F0AE},     // green
};

} // namespace

// The parameter `data` has been moved into the base class by the time the members are set, hence
// `this->data()`, which reads the base's copy. The loaded answer and the notices are taken over
// first, and the refresh calls at the end bring them into the finished widgets.
WizardStufe3Screen::WizardStufe3Screen(WizardData data, Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(WizardStep::stufe3, std::move(data), std::move(onNext), std::move(onBack),
                      parent)
    , m_finanzielleSituation(this->data().text(WizardFinancialSituation::key))
    , m_files(this->data().leistungsbescheidFiles)
{
    setObjectName(QStringLiteral("WizardStufe3Screen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QStringList codes = WizardFinancialSituation::codes();
    for (int i = 0; i < codes.size(); ++i) {
        auto *tile = new WizardChoiceCard();
        const QString code = codes.at(i);
        tile->setObjectName(QStringLiteral("finanzielle_situation_") + code);
        tile->setIconName(QString::fromLatin1(stufe3TileLooks[i].icon),
                          QColor::fromRgb(stufe3TileLooks[i].color));
        // The code is captured by value because `code` is gone after this turn of the loop.
        connect(tile, &WizardChoiceCard::clicked, this, [this, code] { choose(code); });
        column->addWidget(tile);
        m_tiles.append(tile);
    }

    // The fee-exempt block: the green box and the upload area.
    m_exemptBlock = new QWidget();
    auto *exempt = new QVBoxLayout(m_exemptBlock);
    exempt->setContentsMargins(0, 6, 0, 0);
    exempt->setSpacing(10);
    m_exemptBox = new WizardNoticeBox();
    m_exemptBox->setTone(WizardNoticeBox::Tone::Green);
    m_exemptBox->setIconName(QStringLiteral("check_circle"));
    exempt->addWidget(m_exemptBox);

    m_addTile = new RoundedPanel();
    m_addTile->setObjectName(QStringLiteral("addNotice"));
    m_addTile->setClickable(true);
    m_addTile->setFill(QColor::fromRgba(Theme::onBrandPanel));
    m_addTile->setBorder(QColor(255, 255, 255, 140), 1.5);
    m_addTile->setRadius(14.0);
    m_addTile->setCursor(Qt::PointingHandCursor);
    auto *addRow = new QHBoxLayout(m_addTile);
    addRow->setContentsMargins(16, 14, 16, 14);
    addRow->setSpacing(14);
    m_addIcon = new QLabel();
    m_addIcon->setFixedSize(28, 28);
    m_addIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    addRow->addWidget(m_addIcon, 0, Qt::AlignVCenter);
    // Takes turns with the icon in the same place of the row: refreshUploads() shows one and hides
    // the other, and their equal size keeps the texts from moving.
    m_addSpinner = new ProgressRing(28);
    m_addSpinner->setColor(Qt::white);
    m_addSpinner->hide();
    addRow->addWidget(m_addSpinner, 0, Qt::AlignVCenter);
    auto *addTexts = new QVBoxLayout();
    addTexts->setSpacing(2);
    m_addTitle = stufe3Label(Theme::font(15.0 / 14.0, QFont::DemiBold));
    addTexts->addWidget(m_addTitle);
    m_addHint = stufe3Label(Theme::font(12.0 / 14.0), Qt::white);
    addTexts->addWidget(m_addHint);
    addRow->addLayout(addTexts, 1);
    connect(m_addTile, &RoundedPanel::clicked, this, &WizardStufe3Screen::showAttachmentSheet);
    exempt->addWidget(m_addTile);

    m_counter = stufe3Label(Theme::font(13.0 / 14.0, QFont::DemiBold));
    m_counter->setObjectName(QStringLiteral("noticeCounter"));
    exempt->addWidget(m_counter);
    // An own container for the rows, so rebuildRows() can empty its layout without touching the
    // rest of the exempt block.
    m_rows = new QWidget();
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    exempt->addWidget(m_rows);
    column->addWidget(m_exemptBlock);

    m_regularBlock = new QWidget();
    auto *regular = new QVBoxLayout(m_regularBlock);
    regular->setContentsMargins(0, 6, 0, 0);
    m_regularBox = new WizardNoticeBox();
    m_regularBox->setTone(WizardNoticeBox::Tone::Blue);
    m_regularBox->setIconName(QStringLiteral("euro_symbol"));
    regular->addWidget(m_regularBox);
    column->addWidget(m_regularBlock);

    setStageContent(content);
    // Needs the add tile, its labels and the counter, since it ends in refreshUploads(), which
    // uses them all.
    rebuildRows();
    // The page isn't visible yet, so a block for a loaded answer appears without the fade.
    refreshChoice();
    // Last, because retranslateStage() writes into the tiles, boxes and labels made above. It has
    // to be called from this constructor: during the base class's constructor the overrides here
    // aren't in effect yet.
    retranslate();
}

QString WizardStufe3Screen::stageTitle(const AppLocalizations &texts) const
{
    return texts.wizardStufe3Title();
}

QString WizardStufe3Screen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardStufe3Prompt();
}

// Asks for a choice first, then for at least one notice if that choice is fee-exempt. m_uploading
// covers deletions as well, so this can pass while the last notice is being removed; readyToSave()
// catches that case afterwards.
std::optional<WizardStagePage::Notice> WizardStufe3Screen::checkBeforeSave()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!m_finanzielleSituation)
        return Notice{texts ? texts->wizardErrRequired() : QString(), Snackbar::Kind::Error};
    // While a run is under way its outcome decides (readyToSave checks again after it).
    if (WizardFinancialSituation::isFeeExempt(*m_finanzielleSituation) && m_files.isEmpty()
        && !m_uploading)
        return Notice{texts ? texts->wizardStufe3UploadRequired() : QString(),
                      Snackbar::Kind::Warning};
    return std::nullopt;
}

// Holds a save back until the upload run or deletion under way has ended. Example: the single
// notice of a fee-exempt choice is being deleted when the save is pressed. checkBeforeSave()
// passes because m_uploading is set, this waits, the deletion succeeds and empties m_files, and
// the second check now returns the upload notice, so nothing is saved.
QCoro::Task<bool> WizardStufe3Screen::readyToSave()
{
    if (!m_uploading || !m_run)
        co_return true;
    StillShown shown(this);
    // Bound to the run of this moment, not to whatever m_run holds later.
    Run::Waiter waiter{m_run};
    const bool allWent = co_await waiter;
    // The page may have gone during the wait, so this comes before any use of its members.
    if (!shown)
        co_return false;
    // A failed file keeps the page with the run's notice: the applicant decides what next.
    if (!allWent)
        co_return false;
    // The files, and also the choice, can have changed during the wait: the tiles stay tappable
    // while a run is going.
    if (const std::optional<Notice> notice = checkBeforeSave()) {
        showNotice(*notice);
        co_return false;
    }
    co_return true;
}

// Carries the choice alone. The notices are left out because the upload and delete calls have
// already changed them on the server.
WizardStageAnswers WizardStufe3Screen::stageData() const
{
    WizardStageAnswers saved;
    saved.setText(WizardFinancialSituation::key, m_finanzielleSituation.value_or(QString()));
    return saved;
}

void WizardStufe3Screen::retranslateStage(const AppLocalizations &texts)
{
    const QStringList codes = WizardFinancialSituation::codes();
    for (int i = 0; i < codes.size(); ++i)
        m_tiles.at(i)->setTitle(WizardFinancialSituation::label(codes.at(i), texts));
    m_exemptBox->setTitle(texts.wizardStufe3FeeExemptTitle());
    m_exemptBox->setBody(texts.wizardStufe3FeeExemptBody());
    m_regularBox->setTitle(texts.wizardStufe3RegularFeeTitle());
    m_regularBox->setBody(texts.wizardStufe3RegularFeeBody());
    // New rows get their tooltip in rebuildRows(); this loop brings the existing ones to the new
    // language.
    for (QToolButton *button : std::as_const(m_deleteButtons))
        MaterialIcons::setToolTip(button, texts.wizardStufe3UploadDeleteTooltip());
    // The add tile's texts and the counter depend on the number of files, so they are set there
    // and not here.
    refreshUploads();
}

// Goes by the part after the last dot: "scan.pdf.jpg" gives "jpg" and so "image". A name without a
// dot gives an empty extension and "image" too, even if the name is just "pdf".
QString WizardStufe3Screen::fileIconName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return extension == QLatin1String("pdf") ? QStringLiteral("picture_as_pdf")
                                             : QStringLiteral("image");
}

void WizardStufe3Screen::choose(const QString &code)
{
    m_finanzielleSituation = code;
    refreshChoice();
}

// Brings the tiles and the two blocks in line with m_finanzielleSituation. It can be called at any
// time, also with nothing chosen: the empty code then leads to block -1 and both blocks are
// hidden.
void WizardStufe3Screen::refreshChoice()
{
    const QString code = m_finanzielleSituation.value_or(QString());
    const QStringList codes = WizardFinancialSituation::codes();
    for (int i = 0; i < codes.size(); ++i)
        m_tiles.at(i)->setSelected(code == codes.at(i));
    // A code outside the list shows neither block.
    int block = -1;
    if (WizardFinancialSituation::isFeeExempt(code))
        block = 0;
    else if (code == WizardFinancialSituation::nein)
        block = 1;
    m_exemptBlock->setVisible(block == 0);
    m_regularBlock->setVisible(block == 1);
    // Fades on a real change of block while the page is on screen. Going from one fee-exempt tile
    // to another keeps block 0 and doesn't replay the fade. The comparison needs the old
    // m_shownBlock, so that is updated afterwards.
    if (block != m_shownBlock && block >= 0 && isVisible())
        Animations::fadeIn(block == 0 ? m_exemptBlock : m_regularBlock, stufe3FadeIn);
    m_shownBlock = block;
}

// Derives the state of the upload area from m_files and m_uploading. Call it after each change of
// either one; rebuildRows() already does so at its end.
void WizardStufe3Screen::refreshUploads()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const int limit = AppSettings::maxLeistungsbescheidFiles;
    const bool full = m_files.size() >= limit;
    m_addIcon->setVisible(!m_uploading);
    m_addSpinner->setVisible(m_uploading);
    m_addIcon->setPixmap(MaterialIcons::pixmap(m_files.isEmpty() ? QStringLiteral("cloud_upload")
                                                                 : QStringLiteral("add"),
                                               Qt::white, 28, devicePixelRatioF()));
    // Locked both during a run and at the limit, but dimmed just for the limit, since the spinner
    // already shows a run.
    m_addTile->setEnabled(!m_uploading && !full);
    // The effect on the tile itself serves as the record of whether it is dimmed, so repeated
    // calls neither stack effects nor create new ones.
    auto *dim = qobject_cast<QGraphicsOpacityEffect *>(m_addTile->graphicsEffect());
    if (full && !dim) {
        dim = new QGraphicsOpacityEffect(m_addTile);
        dim->setOpacity(0.5);
        m_addTile->setGraphicsEffect(dim);
    } else if (!full && dim) {
        // The widget owns its effect, so setting null also deletes it.
        m_addTile->setGraphicsEffect(nullptr);
    }
    m_counter->setVisible(!m_files.isEmpty());
    for (QToolButton *button : std::as_const(m_deleteButtons))
        button->setEnabled(!m_uploading);
    // Without texts the icons, locks and visibility are still right; the labels keep what they
    // had.
    if (!texts)
        return;
    m_addTitle->setText(m_files.isEmpty() ? texts->wizardStufe3UploadTitle()
                                          : texts->wizardStufe3UploadAddMore());
    m_addHint->setText(full ? texts->wizardStufe3UploadLimitCount()
                            : texts->wizardStufe3UploadHint());
    m_addTile->setAccessibleName(m_addTitle->text());
    m_addTile->setAccessibleDescription(m_addHint->text());
    m_counter->setText(texts->wizardStufe3UploadCounter(int(m_files.size()), limit));
}

// Makes one row per entry of m_files and fills the three lists in the same order, so index i means
// the same notice in all of them. Call it whenever m_files is replaced.
void WizardStufe3Screen::rebuildRows()
{
    // Rows hold no input, so the list is made anew from the notices.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        // Deferred, because events for a row or its delete button may still be under way.
        if (QWidget *row = item->widget())
            row->deleteLater();
        // takeAt() hands over the layout item, and deleting that doesn't delete the row widget, so
        // both are released separately.
        delete item;
    }
    // The old rows are about to go, so no pointer to their parts may stay in the lists.
    m_rowNames.clear();
    m_rowIcons.clear();
    m_deleteButtons.clear();
    const AppLocalizations *texts = AppLocalizations::of(this);
    for (const WizardBescheidFile &file : std::as_const(m_files)) {
        auto *row = new RoundedPanel();
        row->setFill(QColor::fromRgba(Theme::onBrandPanel));
        row->setRadius(10.0);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 6, 6);
        line->setSpacing(10);
        auto *icon = new QLabel();
        const QString iconName = fileIconName(file.fileName);
        icon->setObjectName(iconName);
        icon->setPixmap(MaterialIcons::pixmap(iconName, Qt::white, 22, devicePixelRatioF()));
        line->addWidget(icon);
        auto *name = new ElidedLabel(file.fileName);
        name->setMaxLines(1);
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        name->setPalette(palette);
        line->addWidget(name, 1);
        const QString tooltip = texts ? texts->wizardStufe3UploadDeleteTooltip() : QString();
        QToolButton *remove =
            MaterialIcons::toolButton(QStringLiteral("delete"), tooltip, Qt::white);
        // Captures a copy of the notice, so the button doesn't depend on a position in m_files,
        // which is replaced after each answer.
        connect(remove, &QToolButton::clicked, this, [this, file] { deleteFile(file); });
        line->addWidget(remove);
        m_rowsLayout->addWidget(row);
        m_rowNames.append(name);
        m_rowIcons.append(icon);
        m_deleteButtons.append(remove);
    }
    m_rows->setVisible(!m_files.isEmpty());
    // New buttons start enabled. During an upload run this locks them again after each file, until
    // the run is over.
    refreshUploads();
}

void WizardStufe3Screen::notify(const QString &text, Snackbar::Kind kind)
{
    showNotice({text, kind});
}

// Opens the sheet unless work is under way, a picker is open or the limit is reached. Accepting
// the sheet starts the picker; dismissing it does nothing.
void WizardStufe3Screen::showAttachmentSheet()
{
    if (m_uploading || m_picking || m_files.size() >= AppSettings::maxLeistungsbescheidFiles)
        return;
    Navigator *navigator = this->navigator();
    if (!navigator)
        return;
    auto *sheet = new WizardAttachmentSheet();
    connect(sheet, &QDialog::accepted, this, [this] { detach(runPickFromFiles(), "WIZ"); });
    DialogOptions options;
    options.placement = DialogPlacement::BottomSheet;
    navigator->showDialog(sheet, options);
}

// Waits for the file picker and passes the chosen paths on to uploadFiles().
QCoro::Task<> WizardStufe3Screen::runPickFromFiles()
{
    StillShown shown(this);
    // Looked up just to find out whether a picker exists; the picking itself goes through the
    // static FilePicker::pick().
    std::shared_ptr<FilePicker> picker = PlatformRegistry::instance().find<FilePicker>();
    if (!picker) {
        Console::line("WIZ", QStringLiteral("No file picker on this platform"));
        co_return;
    }
    const AppLocalizations *texts = AppLocalizations::of(this);
    FilePicker::Request request;
    request.parent = this;
    request.extensions = {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                          QStringLiteral("png")};
    request.filterName = texts ? texts->documents() : QString();
    request.multiple = true;
    // Set after the early return above, so a platform without a picker doesn't leave the add tile
    // blocked.
    m_picking = true;
    const FilePicker::Picked pickedAnswer = co_await FilePicker::pick(request);
    // A failure is logged and shows no notice. Whether an upload starts depends on the list of
    // files alone.
    if (pickedAnswer.failure)
        Console::line("WIZ", *pickedAnswer.failure);
    const QStringList &picked = pickedAnswer.files;
    if (!shown)
        co_return;
    // Cleared before the empty check, so a cancelled pick lets the sheet open again.
    m_picking = false;
    if (picked.isEmpty())
        co_return;
    uploadFiles(picked);
}

// A QCoro::Task runs at once up to its first suspension, so m_uploading is set before this
// returns, unless the run has already ended. A second call during the run is dropped, not queued.
void WizardStufe3Screen::uploadFiles(QStringList paths)
{
    if (m_uploading || paths.isEmpty())
        return;
    detach(runUpload(std::move(paths)), "WIZ");
}

// Takes the notice by value and moves it into the coroutine, because the row whose button holds
// the original is removed when the answer arrives.
void WizardStufe3Screen::deleteFile(WizardBescheidFile file)
{
    if (m_uploading)
        return;
    detach(runDelete(std::move(file)), "WIZ");
}

// Sends the paths one by one, each after the answer to the one before. Example: one place is free
// and three paths come in. The first goes through and its answer fills m_files to the limit, so
// the second turn sets `failed`, shows the limit notice and stops; the third is never tried. The
// first notice stays, but a waiting save is held back.
QCoro::Task<> WizardStufe3Screen::runUpload(QStringList paths)
{
    if (m_uploading)
        co_return;
    StillShown shown(this);
    // The local pointer keeps the run usable after the page is gone, when m_run can't be read any
    // more.
    const auto run = std::make_shared<Run>();
    m_run = run;
    m_uploading = true;
    refreshUploads();
    for (const QString &path : std::as_const(paths)) {
        const AppLocalizations *texts = AppLocalizations::of(this);
        // Checked anew for each file, since m_files grows with the answers.
        if (m_files.size() >= AppSettings::maxLeistungsbescheidFiles) {
            run->failed = true;
            if (texts)
                notify(texts->wizardStufe3UploadLimitCount(), Snackbar::Kind::Warning);
            break;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file ends the run; the notices stay as they were.
            run->failed = true;
            if (texts)
                notify(texts->wizardStufe3UploadFailed(), Snackbar::Kind::Warning);
            break;
        }
        const qint64 bytes = file.size();
        file.close();
        // A file of exactly the limit still passes. A larger one is skipped and the run goes on,
        // as its size says nothing about the files after it.
        if (bytes > AppSettings::maxLeistungsbescheidBytes) {
            run->failed = true;
            if (texts)
                notify(texts->wizardStufe3FileTooLarge(), Snackbar::Kind::Error);
            continue;
        }
        // Read for each file, so a tile tapped during the run changes the category sent with the
        // files that follow.
        const QString category = m_finanzielleSituation.value_or(QString());
        const WizardLeistungsbescheidUploadResult result =
            co_await WizardApi::instance().uploadLeistungsbescheid(path, category);
        // Touches the run but no member of the page. end() is still needed here, or a waiting
        // readyToSave() would stay suspended forever.
        if (!shown) {
            run->failed = true;
            run->end();
            co_return;
        }
        // Looked up again, as the pointer from before the wait may no longer be the current one.
        texts = AppLocalizations::of(this);
        if (!result.ok) {
            run->failed = true;
            QString text;
            if (texts) {
                // The two limit statuses have their own texts and win over the server's message.
                // Any other status, or none (0), shows that message, and a missing or blank one
                // falls back to the general text: 500 with "  " gives wizardStufe3UploadFailed().
                const int status = result.statusCode.value_or(0);
                if (status == 413)
                    text = texts->wizardStufe3UploadLimitTotal();
                else if (status == 409)
                    text = texts->wizardStufe3UploadLimitCount();
                else if (result.message && !result.message->trimmed().isEmpty())
                    text = *result.message;
                else
                    text = texts->wizardStufe3UploadFailed();
                notify(text, Snackbar::Kind::Warning);
            }
            break;
        }
        // The server's list replaces the local one as a whole, so the count for the next file is
        // the server's own.
        m_files = result.files;
        rebuildRows();
    }
    // Released before end(), so a save that resumes finds no run under way and its second check
    // looks at the files.
    m_uploading = false;
    refreshUploads();
    run->end();
}

// Removes one notice under the same lock and Run as an upload. The list changes after the server's
// answer, so a failed deletion leaves the rows as they were.
QCoro::Task<> WizardStufe3Screen::runDelete(WizardBescheidFile file)
{
    if (m_uploading)
        co_return;
    StillShown shown(this);
    const auto run = std::make_shared<Run>();
    m_run = run;
    m_uploading = true;
    refreshUploads();
    const qint64 id = file.id;
    const std::optional<QList<WizardBescheidFile>> remaining =
        co_await WizardApi::instance().deleteLeistungsbescheid(id);
    // An empty list is a success: the last notice is gone. A missing list is the failure. This is
    // set before the page check so that both ways out report it.
    run->failed = !remaining;
    if (!shown) {
        run->end();
        co_return;
    }
    // Cleared ahead of rebuildRows(), which makes the new delete buttons and, through
    // refreshUploads(), sets them enabled by this flag.
    m_uploading = false;
    if (!remaining) {
        if (const AppLocalizations *texts = AppLocalizations::of(this))
            notify(texts->wizardStufe3UploadFailed(), Snackbar::Kind::Error);
        refreshUploads();
        run->end();
        co_return;
    }
    m_files = *remaining;
    rebuildRows();
    run->end();
}
