// Texts: a fixed text read from the catalogue allocates nothing, and switching the language of
// an open window (every page translated again, the visible one repainted) costs at most twice a
// full repaint of the same window with nothing changed.
//
// Prints one line per figure (see BenchFigure):
//   text_fixed_read_allocs   allocations during 1e6 fixed-text reads against copying a QString
//                            constant as often; budget 0 allocations
//   text_fixed_read_ns       ns per read against copying a QString constant; shown only
//   text_language_switch_ms  the 95th percentile of the switches through all 28 languages
//                            against that of the repaints they are paired with; budget 2x
//   text_language_switch_stage_1d_ms  the same with the wizard's stage 1d open (its fields and
//                            its eleven-entry residence list)
// each with its slowest switch against one 16 ms frame beside it (NAME_vs_frame_ms, shown
// only), and exits non-zero when a budget is exceeded.
#include "bench_figure.h"
#include "frame_pairs.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "screens/wizard/wizard_stufe_1d_screen.h"
#include "widgets/kit/language_switch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

// Every allocation of the process is counted while counting is on: glibc's malloc family (Qt
// allocates string data with malloc) and the global operator new.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void countAllocation()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" void *malloc(size_t size) noexcept
{
    countAllocation();
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) noexcept
{
    countAllocation();
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *pointer, size_t size) noexcept
{
    countAllocation();
    return __libc_realloc(pointer, size);
}

extern "C" void free(void *pointer) noexcept
{
    __libc_free(pointer);
}

void *operator new(size_t size)
{
    countAllocation();
    if (void *pointer = __libc_malloc(size ? size : 1))
        return pointer;
    throw std::bad_alloc();
}

void *operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void *pointer) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer) noexcept
{
    __libc_free(pointer);
}

void operator delete(void *pointer, size_t) noexcept
{
    __libc_free(pointer);
}

void operator delete[](void *pointer, size_t) noexcept
{
    __libc_free(pointer);
}

namespace {

using FixedText = QString (AppLocalizations::*)() const;

// Fixed texts from every area of the app, short labels and long paragraphs.
const std::vector<FixedText> kTexts = {
    &AppLocalizations::errorConnecting,
    &AppLocalizations::wizardStufe1eStrasseLabel,
    &AppLocalizations::wizardIntroBubble5,
    &AppLocalizations::wizardDuplicateCallUsBody,
    &AppLocalizations::wizardStufe1b1VornameLabel,
    &AppLocalizations::wizardStufe1cFamilienstandVerwitwet,
    &AppLocalizations::memberType_ordentlich,
    &AppLocalizations::payMethod_dauerauftrag,
    &AppLocalizations::wizardFinalStufeSheetHint,
    &AppLocalizations::wizardFinalStufeBeginAtFoundation,
    &AppLocalizations::tovikWelcomeAsk,
    &AppLocalizations::tovikLoginWelcome,
    &AppLocalizations::tovikApprovalMonthlyExplain,
    &AppLocalizations::tovikDiagnosticTellMore,
    &AppLocalizations::tovikDiagnosticNever3,
    &AppLocalizations::securityPermissionDialogTitle,
    &AppLocalizations::searchingForUpdates,
    &AppLocalizations::appointments,
    &AppLocalizations::welcomeToKVR,
    &AppLocalizations::appointmentsToday,
    &AppLocalizations::confirmLogoutMessage,
    &AppLocalizations::errorLoading,
    &AppLocalizations::roleEhrenmitglied,
    &AppLocalizations::payMethodSepa,
    &AppLocalizations::memberDesc_ehren,
    &AppLocalizations::downloadTooltip,
    &AppLocalizations::startConversation,
    &AppLocalizations::callRejected,
    &AppLocalizations::noRepliesYet,
    &AppLocalizations::autoTranslated,
    &AppLocalizations::unknownValue,
    &AppLocalizations::tovikQuickReplyHuman,
    &AppLocalizations::tovikProblemReportGreeting,
    &AppLocalizations::tovikProblemReportSentClose,
    &AppLocalizations::birthDateLabel,
    &AppLocalizations::optionSozialamt,
    &AppLocalizations::membershipStartPrompt,
    &AppLocalizations::myAppointments,
    &AppLocalizations::statusRescheduling,
    &AppLocalizations::timeLabel,
    &AppLocalizations::terminConfirmed,
    &AppLocalizations::wizardStufe1dPrompt,
    &AppLocalizations::wizardErrInvalidHausnummer,
    &AppLocalizations::wizardStufe3Prompt,
    &AppLocalizations::wizardStufe4MethodUeberweisungTitle,
    &AppLocalizations::wizardStufe5OptionAnderesDatumTitle,
    &AppLocalizations::newBadge,
    &AppLocalizations::labelRegisteredOn,
    &AppLocalizations::speakerOff,
    &AppLocalizations::wizardNext,
    &AppLocalizations::cancel,
    &AppLocalizations::refresh,
    &AppLocalizations::monthJan,
    &AppLocalizations::monthDec,
};

constexpr int kReads = 1000000;

// The comparison for a read: copying a QString constant, which allocates nothing either.
const QString &benchConstant(size_t i)
{
    static const QString constants[] = {QStringLiteral("Weiter"), QStringLiteral("Abbrechen"),
                                        QStringLiteral("Aktualisieren")};
    return constants[i % 3];
}

// A page as the app builds them: widgets made once, texts set again on every language change.
class BenchPage : public QWidget
{
public:
    explicit BenchPage(int offset)
        : m_offset(offset)
    {
        auto *layout = new QGridLayout(this);
        for (int i = 0; i < 48; ++i) {
            auto *label = new QLabel(this);
            label->setWordWrap(true);
            layout->addWidget(label, i / 4, i % 4);
            m_labels.push_back(label);
        }
        for (int i = 0; i < 6; ++i) {
            auto *button = new QPushButton(this);
            layout->addWidget(button, 12 + i / 3, i % 3);
            m_buttons.push_back(button);
        }
    }

    void retranslate(const AppLocalizations &texts)
    {
        size_t i = size_t(m_offset);
        for (QLabel *label : m_labels)
            label->setText((texts.*kTexts[i++ % kTexts.size()])());
        for (QPushButton *button : m_buttons)
            button->setText((texts.*kTexts[i++ % kTexts.size()])());
    }

private:
    int m_offset;
    std::vector<QLabel *> m_labels;
    std::vector<QPushButton *> m_buttons;
};

double readNanoseconds(const AppLocalizations &texts, long *allocations)
{
    qsizetype sink = 0;
    QElapsedTimer timer;
    g_allocations = 0;
    g_counting = true;
    timer.start();
    for (int i = 0; i < kReads; ++i)
        sink += (texts.*kTexts[size_t(i) % kTexts.size()])().size();
    const qint64 elapsed = timer.nsecsElapsed();
    g_counting = false;
    *allocations = g_allocations;
    if (sink == 0)
        std::puts("");
    return double(elapsed) / kReads;
}

double constantNanoseconds(long *allocations)
{
    qsizetype sink = 0;
    QElapsedTimer timer;
    g_allocations = 0;
    g_counting = true;
    timer.start();
    for (int i = 0; i < kReads; ++i) {
        const QString copy = benchConstant(size_t(i));
        sink += copy.size();
    }
    const qint64 elapsed = timer.nsecsElapsed();
    g_counting = false;
    *allocations = g_allocations;
    if (sink == 0)
        std::puts("");
    return double(elapsed) / kReads;
}

constexpr double kFrameBudget = 2.0;
constexpr int kRounds = 4;

// Switches the open window through every language kRounds times; each switch (the change, then
// the window repainted) is paired with a full repaint of the unchanged window just before it.
// The first round makes each language's table and warms both sides; it is not kept.
FramePairs switchLanguages(QWidget &window, const std::function<void(const QString &)> &switchTo)
{
    FramePairs pairs;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString &code : AppLocalizations::supportedLanguageCodes()) {
            const double repaintMs = FramePairs::timeFullRepaint(window);
            QApplication::processEvents();
            const double changeMs = FramePairs::time([&] {
                switchTo(code);
                window.repaint();
            });
            QApplication::processEvents();
            if (round > 0)
                pairs.add(changeMs, repaintMs);
        }
    }
    return pairs;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool withinBudget = true;

    auto &scope = LocalizationScope::instance();
    scope.install(u"de");
    const AppLocalizations &german = *scope.current();

    // The counter must see an allocation where there is one, or a zero below proves nothing.
    g_allocations = 0;
    g_counting = true;
    const QString composed = german.wizardStepLabel(3, 8, QStringLiteral("Adresse"));
    g_counting = false;
    if (g_allocations == 0 || composed.isEmpty()) {
        std::fprintf(stderr, "text_bench: the allocation counter sees nothing\n");
        return 2;
    }

    long readAllocations = 0;
    long constantAllocations = 0;
    readNanoseconds(german, &readAllocations); // warm-up
    const double readNs = readNanoseconds(german, &readAllocations);
    const double constantNs = constantNanoseconds(&constantAllocations);
    withinBudget = BenchFigure::report("text_fixed_read_allocs", double(readAllocations),
                                       double(constantAllocations), 0.0)
                   && withinBudget;
    BenchFigure::report("text_fixed_read_ns", readNs, constantNs, std::nullopt);

    // An open window: a stack of pages, the top one visible, all of them retranslated on a
    // switch.
    QWidget window;
    auto *stack = new QStackedWidget(&window);
    auto *layout = new QGridLayout(&window);
    layout->addWidget(stack);
    std::vector<BenchPage *> pages;
    for (int i = 0; i < 12; ++i) {
        auto *page = new BenchPage(i * 7);
        page->retranslate(german);
        stack->addWidget(page);
        pages.push_back(page);
    }
    QObject::connect(&scope, &LocalizationScope::catalogueChanged, &window,
                     [&pages](const AppLocalizations *texts) {
                         for (BenchPage *page : pages)
                             page->retranslate(*texts);
                     });
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();

    const FramePairs windowPairs =
        switchLanguages(window, [&scope](const QString &code) { scope.install(code); });
    withinBudget =
        windowPairs.reportSlowest("text_language_switch_ms", kFrameBudget) && withinBudget;

    // Stage 1d open, a third-country nationality showing the residence list.
    scope.install(u"de");
    QWidget stageWindow;
    auto *stageLayout = new QGridLayout(&stageWindow);
    WizardData answers;
    answers.answers = nlohmann::ordered_json{{"staatsangehoerigkeit", "syrisch"},
                                             {"aufenthaltsstatus", "duldung"},
                                             {"muttersprache", "arabisch"}};
    auto *stage = new WizardStufe1dScreen(answers, {}, [] {});
    stageLayout->addWidget(stage);
    stageWindow.resize(480, 900);
    stageWindow.show();
    QApplication::processEvents();
    const FramePairs stagePairs = switchLanguages(stageWindow, [&scope](const QString &code) {
        scope.install(code);
        LanguageSwitch::instance().apply(code);
    });
    withinBudget =
        stagePairs.reportSlowest("text_language_switch_stage_1d_ms", kFrameBudget) && withinBudget;

    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
