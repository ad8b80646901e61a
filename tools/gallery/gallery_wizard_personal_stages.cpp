// The membership wizard's pages before the financial stages: the intro at its start and
// complete, the age gate, the five duplicate notices, and stages 1a to 1f each empty, filled,
// with its messages, saving, and after a failed save (stage 1d also in each nationality bucket).
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_duplicate_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_stufe_1a_screen.h"
#include "screens/wizard/wizard_stufe_1b1_screen.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "screens/wizard/wizard_stufe_1c_screen.h"
#include "screens/wizard/wizard_stufe_1d_screen.h"
#include "screens/wizard/wizard_stufe_1e_screen.h"
#include "screens/wizard/wizard_stufe_1f_screen.h"
#include "services/wizard/wizard_service_api.h"
#include "support/manual_timers.h"
#include "utils/swappable.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QCoroTimer>

using namespace std::chrono_literals;

namespace {

using StagesJson = nlohmann::ordered_json;

// One virtual clock for the whole run: timers made for an entry stay frozen where the entry
// left them while the picture is taken.
ManualTimers &galleryStagesTimers()
{
    // Created at the first call and deliberately never deleted: pages keep their timers after an
    // entry's rig is gone, so the clock must outlive them, even during static destruction at exit.
    static auto *timers = new ManualTimers();
    return *timers;
}

QCoro::Task<bool> galleryStagesNeverAnswer(WizardStep, WizardStageAnswers)
{
    // A day is far longer than an entry waits, so the save stays under way. The return below it is
    // there to complete the coroutine's bool result.
    co_await QCoro::sleepFor(std::chrono::hours(24));
    co_return true;
}

QCoro::Task<bool> galleryStagesSaveFails(WizardStep, WizardStageAnswers)
{
    // Finishes at once with false: the save was answered and refused, which is different from one
    // still pending or one that throws.
    co_return false;
}

QCoro::Task<std::optional<WizardCheckAgeResult>> galleryStagesAgeOk(QDate)
{
    // Accepts whatever date it is given, so the sample birth date gives the same result on any day
    // the gallery runs.
    co_return WizardCheckAgeResult{WizardAgeStatus::ok, std::nullopt};
}

// Installs the virtual clock and scripted registration answers for one entry, and puts both
// back. The member number is A10042 unless another is given.
class GalleryStagesRig : public WizardServiceApi
{
public:
    // Chooses what saveStep() does: pass the call to the base class, stay pending, or answer
    // false.
    enum class Save { succeeds, runs, fails };

    explicit GalleryStagesRig(Save save = Save::succeeds,
                              std::optional<QString> number = QStringLiteral("A10042"))
        : m_save(save)
        , m_number(std::move(number))
    {
        // The clock goes in before the service, and both before any page exists, because a timer
        // made earlier would run on real time. Entries therefore create the rig first.
        galleryStagesTimers().install();
        Swappable::putStandIn<WizardApi>(*this);
    }
    ~GalleryStagesRig() override
    {
        // Ends both registrations when the entry's scope closes. The page lives on in the scene
        // with its timers stopped at the virtual time reached so far.
        galleryStagesTimers().uninstall();
        Swappable::endStandIn<WizardApi>(*this);
    }
    // Virtual time moves only through this call; entries that never use it keep timers made under
    // the rig at their starting point.
    void advance(std::chrono::milliseconds duration) { galleryStagesTimers().advance(duration); }

    std::optional<QString> mitgliedernummer() override { return m_number; }
    QCoro::Task<std::optional<WizardCheckAgeResult>> checkAge(QDate birthDate) override
    {
        return galleryStagesAgeOk(birthDate);
    }
    QCoro::Task<bool> saveStep(WizardStep step, WizardStageAnswers data) override
    {
        // Not a coroutine itself: it returns the task of a free function. That matters for the
        // pending save, which is still suspended when the rig is destroyed and so must not hold a
        // reference to it.
        if (m_save == Save::runs)
            return galleryStagesNeverAnswer(step, std::move(data));
        if (m_save == Save::fails)
            return galleryStagesSaveFails(step, std::move(data));
        // The qualified name calls the base version directly; without it the call would come back
        // to this override without end.
        return WizardServiceApi::saveStep(step, std::move(data));
    }

private:
    Save m_save;
    std::optional<QString> m_number;
};

WizardData galleryPersonalStagesData(StagesJson answers)
{
    WizardData data;
    // Only the answers are filled; the other fields of WizardData keep their defaults.
    data.answers = std::move(answers);
    return data;
}

// One set of valid answers for all the stages, shared by the filled, saving and failed entries.
// Each inner pair starts with a string, which is what makes the JSON library build an object
// instead of an array. Users receive copies, so no entry can alter it for another.
const StagesJson galleryStagesFilled = {
    {"vorname", "Erika Maria"},
    {"nachname", "Mustermann"},
    {"geburtsname", "Gabler"},
    {"geburtsdatum", "2000-03-15"},
    {"geburtsort", "Frankfurt am Main"},
    {"parent_hint_vorname", "Maria"},
    {"parent_hint_nachname", "Mustermann"},
    {"parent_hint_telefon", "+49 151 2345678"},
    {"parent_hint_relation", "mutter"},
    {"geschlecht", "weiblich"},
    {"familienstand", "ledig"},
    {"staatsangehoerigkeit", "syrisch"},
    {"aufenthaltsstatus", "subsidiaerer_schutz"},
    {"muttersprache", "arabisch"},
    {"strasse", "Straße des 17. Juni"},
    {"hausnummer", "12a"},
    {"plz", "10623"},
    {"ort", "Berlin"},
    {"land", "Deutschland"},
    {"telefon_mobil", "+49 151 2345678"},
};

// Pushes a stage and presses "Weiter" (its messages, its save under way, its failed save).
template <typename Stage> Stage *galleryStagesPress(GalleryScene &scene, Stage *stage)
{
    // The stage joins the scene before submit() runs, so that messages or a busy state appear on a
    // page already shown. submit() is called directly instead of clicking the button.
    scene.push(stage);
    stage->submit();
    return stage;
}

// Serves stages whose constructor takes the data and two callbacks. Saving and failed entries pass
// true for press, because those states only arise from a submit; empty and filled entries just
// show the page.
template <typename Stage>
void galleryStagesWith(GalleryScene &scene, StagesJson answers, GalleryStagesRig::Save save,
                       bool press)
{
    // Stays alive until the settle below has finished, so the save started by the press still
    // meets the scripted answer.
    GalleryStagesRig rig(save);
    auto *stage = new Stage(galleryPersonalStagesData(std::move(answers)), {}, [] {});
    if (press)
        galleryStagesPress(scene, stage);
    else
        scene.push(stage);
    // Lets the scene work through pending events; it does not move the virtual clock, which only
    // the rig's advance() does.
    scene.settle(300ms);
}

WizardStufe1bScreen *galleryStages1b(StagesJson answers)
{
    // Stage 1b stays out of the shared template because its first callback receives the outcome of
    // the age check; here that outcome is ignored.
    return new WizardStufe1bScreen(
        galleryPersonalStagesData(std::move(answers)), [](WizardAgeCheckOutcome) {}, [] {});
}

} // namespace

GALLERY_ENTRY(wizardIntroStart, "wizard_intro_start")
{
    GalleryStagesRig rig;
    scene.push(new WizardIntroScreen([] {}));
    // Moves just past the start, so the intro's opening moment is caught before its later steps.
    rig.advance(10ms);
}

GALLERY_ENTRY(wizardIntroComplete, "wizard_intro_complete")
{
    GalleryStagesRig rig;
    scene.push(new WizardIntroScreen([] {}));
    // The same page as the entry above; only the virtual time differs. The 25 seconds pass at once
    // and carry the intro to its end.
    rig.advance(25s);
}

GALLERY_ENTRY(wizardAgeGate, "wizard_age_gate")
{
    GalleryStagesRig rig;
    scene.push(new WizardAgeGateScreen(13, [] {}));
    // A virtual second lets the page's opening timers run out before the picture.
    rig.advance(1s);
}

// Writes one complete entry per notice, each with its own rig; only the action differs.
// Explanations have to stay outside the body, since a line comment before a trailing backslash
// would swallow the lines after it.
#define GALLERY_DUPLICATE(identifier, name, action)                                                \
    GALLERY_ENTRY(identifier, name)                                                                \
    {                                                                                              \
        GalleryStagesRig rig;                                                                      \
        scene.push(new WizardDuplicateScreen(action, [] {}));                                      \
        rig.advance(1s);                                                                           \
    }

// The identifier has to be unique among the entries, and the string is the name the entry is
// registered under.
GALLERY_DUPLICATE(wizardDuplicateLogin, "wizard_duplicate_login", WizardDuplicateAction::login)
GALLERY_DUPLICATE(wizardDuplicatePending, "wizard_duplicate_pending",
                  WizardDuplicateAction::pending)
GALLERY_DUPLICATE(wizardDuplicateRecentlyWithdrawn, "wizard_duplicate_recently_withdrawn",
                  WizardDuplicateAction::recentlyWithdrawn)
GALLERY_DUPLICATE(wizardDuplicatePreviouslyWithdrawn, "wizard_duplicate_previously_withdrawn",
                  WizardDuplicateAction::previouslyWithdrawn)
GALLERY_DUPLICATE(wizardDuplicateCallUs, "wizard_duplicate_call_us", WizardDuplicateAction::callUs)

// Each stage empty, filled, saving and after a failed save.
#define GALLERY_STAGE_STATES(stage, prefix, name)                                                  \
    GALLERY_ENTRY(prefix##Empty, name "_empty")                                                    \
    {                                                                                              \
        galleryStagesWith<stage>(scene, StagesJson::object(), GalleryStagesRig::Save::succeeds,    \
                                 false);                                                           \
    }                                                                                              \
    GALLERY_ENTRY(prefix##Filled, name "_filled")                                                  \
    {                                                                                              \
        galleryStagesWith<stage>(scene, galleryStagesFilled, GalleryStagesRig::Save::succeeds,     \
                                 false);                                                           \
    }                                                                                              \
    GALLERY_ENTRY(prefix##Saving, name "_saving")                                                  \
    {                                                                                              \
        galleryStagesWith<stage>(scene, galleryStagesFilled, GalleryStagesRig::Save::runs, true);  \
    }                                                                                              \
    GALLERY_ENTRY(prefix##SaveFailed, name "_save_failed")                                         \
    {                                                                                              \
        galleryStagesWith<stage>(scene, galleryStagesFilled, GalleryStagesRig::Save::fails, true); \
    }

GALLERY_STAGE_STATES(WizardStufe1aScreen, wizardStufe1a, "wizard_stufe_1a")
GALLERY_STAGE_STATES(WizardStufe1b1Screen, wizardStufe1b1, "wizard_stufe_1b1")
GALLERY_STAGE_STATES(WizardStufe1cScreen, wizardStufe1c, "wizard_stufe_1c")
GALLERY_STAGE_STATES(WizardStufe1dScreen, wizardStufe1d, "wizard_stufe_1d")
GALLERY_STAGE_STATES(WizardStufe1eScreen, wizardStufe1e, "wizard_stufe_1e")
GALLERY_STAGE_STATES(WizardStufe1fScreen, wizardStufe1f, "wizard_stufe_1f")

GALLERY_ENTRY(wizardStufe1aMessages, "wizard_stufe_1a_messages")
{
    GalleryStagesRig rig;
    // Three different mistakes in one press: a missing first name, a surname of one letter and a
    // birth name with a digit.
    galleryStagesPress(scene,
                       new WizardStufe1aScreen(
                           galleryPersonalStagesData(
                               {{"vorname", ""}, {"nachname", "M"}, {"geburtsname", "Gabler2"}}),
                           {}, [] {}));
    scene.settle(300ms);
}

GALLERY_ENTRY(wizardStufe1bEmpty, "wizard_stufe_1b_empty")
{
    GalleryStagesRig rig;
    // Built by the 1b helper and shown without a press, so no messages appear.
    scene.push(galleryStages1b(StagesJson::object()));
}

GALLERY_ENTRY(wizardStufe1bFilled, "wizard_stufe_1b_filled")
{
    GalleryStagesRig rig;
    // The shared answers hold a birth date and a place, the two things this stage needs.
    scene.push(galleryStages1b(galleryStagesFilled));
}

GALLERY_ENTRY(wizardStufe1bPlaceMessage, "wizard_stufe_1b_place_message")
{
    GalleryStagesRig rig;
    // The digits in "Berlin 10" provoke the message about the place. No birth date is given
    // either.
    galleryStagesPress(scene, galleryStages1b({{"geburtsort", "Berlin 10"}}));
}

GALLERY_ENTRY(wizardStufe1bDateMessage, "wizard_stufe_1b_date_message")
{
    GalleryStagesRig rig;
    // The place is valid this time and the date is missing, so the message concerns the date
    // alone.
    galleryStagesPress(scene, galleryStages1b({{"geburtsort", "Köln"}}));
    scene.settle(300ms);
}

GALLERY_ENTRY(wizardStufe1bSaving, "wizard_stufe_1b_saving")
{
    // The scripted age check accepts the date, so the press gets as far as the save, which then
    // stays pending beyond the end of this entry.
    GalleryStagesRig rig(GalleryStagesRig::Save::runs);
    galleryStagesPress(scene, galleryStages1b(galleryStagesFilled));
}

GALLERY_ENTRY(wizardStufe1bSaveFailed, "wizard_stufe_1b_save_failed")
{
    // The same answers and press as the saving entry; only the scripted result differs. The settle
    // gives the refusal time to reach the page.
    GalleryStagesRig rig(GalleryStagesRig::Save::fails);
    galleryStagesPress(scene, galleryStages1b(galleryStagesFilled));
    scene.settle(300ms);
}

GALLERY_ENTRY(wizardStufe1b1Messages, "wizard_stufe_1b1_messages")
{
    GalleryStagesRig rig;
    // One letter, an empty name and a phone number that is only the country code: one bad value in
    // each of the three text fields.
    galleryStagesPress(
        scene, new WizardStufe1b1Screen(galleryPersonalStagesData({{"parent_hint_vorname", "M"},
                                                                   {"parent_hint_nachname", ""},
                                                                   {"parent_hint_telefon", "+49"}}),
                                        {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1b1RelationMessage, "wizard_stufe_1b1_relation_message")
{
    GalleryStagesRig rig;
    // Works on a copy, because the shared answers are const and used by other entries.
    StagesJson answers = galleryStagesFilled;
    // Removes the key altogether. The other parent fields stay valid, so the missing relation is
    // the only thing left to report.
    answers.erase("parent_hint_relation");
    galleryStagesPress(scene,
                       new WizardStufe1b1Screen(galleryPersonalStagesData(answers), {}, [] {}));
    scene.settle(300ms);
}

GALLERY_ENTRY(wizardStufe1cMessage, "wizard_stufe_1c_message")
{
    GalleryStagesRig rig;
    // Gives the first of the stage's two choices and leaves out familienstand, so the press can
    // only complain about the second.
    galleryStagesPress(
        scene,
        new WizardStufe1cScreen(galleryPersonalStagesData({{"geschlecht", "divers"}}), {}, [] {}));
    scene.settle(300ms);
}

GALLERY_ENTRY(wizardStufe1dNone, "wizard_stufe_1d_bucket_none")
{
    GalleryStagesRig rig;
    // This and the next three entries differ in the nationality, which decides the bucket, and are
    // shown without a press.
    scene.push(new WizardStufe1dScreen(galleryPersonalStagesData({{"staatsangehoerigkeit", ""}}),
                                       {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1dGerman, "wizard_stufe_1d_bucket_german")
{
    GalleryStagesRig rig;
    scene.push(
        new WizardStufe1dScreen(galleryPersonalStagesData({{"staatsangehoerigkeit", "deutsch"},
                                                           {"muttersprache", "Deutsch"}}),
                                {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1dEuEea, "wizard_stufe_1d_bucket_eu_eea")
{
    GalleryStagesRig rig;
    // The language is given as the code "fr", where the German entry uses the written name, so
    // both forms of stored value are covered.
    scene.push(
        new WizardStufe1dScreen(galleryPersonalStagesData({{"staatsangehoerigkeit", "Französisch"},
                                                           {"muttersprache", "fr"}}),
                                {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1dThirdCountry, "wizard_stufe_1d_bucket_third_country")
{
    GalleryStagesRig rig;
    // No aufenthaltsstatus is given, yet no message appears because nothing is pressed.
    scene.push(
        new WizardStufe1dScreen(galleryPersonalStagesData({{"staatsangehoerigkeit", "ukrainisch"},
                                                           {"muttersprache", "uk"}}),
                                {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1dThirdCountryRequired, "wizard_stufe_1d_third_country_required")
{
    GalleryStagesRig rig;
    // Two nationalities in one comma-separated string, and again no aufenthaltsstatus. Here the
    // stage is pressed, which brings up the requirement.
    galleryStagesPress(
        scene, new WizardStufe1dScreen(
                   galleryPersonalStagesData({{"staatsangehoerigkeit", "deutsch, rumänisch"},
                                              {"muttersprache", "rumänisch"}}),
                   {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1dMessages, "wizard_stufe_1d_messages")
{
    GalleryStagesRig rig;
    // A digit in the nationality and a single letter for the language, so both text fields are
    // refused.
    galleryStagesPress(scene, new WizardStufe1dScreen(
                                  galleryPersonalStagesData({{"staatsangehoerigkeit", "deutsch1"},
                                                             {"muttersprache", "d"}}),
                                  {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1eMessages, "wizard_stufe_1e_messages")
{
    GalleryStagesRig rig;
    // Each of the five fields is wrong in its own way: a comma in the street, a space in "12 a"
    // where the filled set has "12a", three digits instead of five in the postcode, a town of one
    // letter and no country.
    galleryStagesPress(
        scene, new WizardStufe1eScreen(galleryPersonalStagesData({{"strasse", "Hauptstraße, Hof"},
                                                                  {"hausnummer", "12 a"},
                                                                  {"plz", "101"},
                                                                  {"ort", "B"},
                                                                  {"land", ""}}),
                                       {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1eMoreMessages, "wizard_stufe_1e_more_messages")
{
    GalleryStagesRig rig;
    // A second set of mistakes for the same form: street and house number are missing, the
    // postcode has five characters but ends in a letter, and the town contains digits. The country
    // is valid, so it stays without a message.
    galleryStagesPress(scene,
                       new WizardStufe1eScreen(galleryPersonalStagesData({{"strasse", ""},
                                                                          {"hausnummer", ""},
                                                                          {"plz", "1011a"},
                                                                          {"ort", "Berlin 10"},
                                                                          {"land", "Deutschland"}}),
                                               {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1fRequired, "wizard_stufe_1f_required")
{
    GalleryStagesRig rig;
    // The answers are left at their default, so the mobile number is missing when the stage is
    // pressed.
    galleryStagesPress(scene, new WizardStufe1fScreen(WizardData(), {}, [] {}));
}

GALLERY_ENTRY(wizardStufe1fInvalid, "wizard_stufe_1f_invalid_phone")
{
    GalleryStagesRig rig;
    // The country code is followed by a single digit, so the number is present but too short; this
    // separates the invalid case from the missing one above.
    galleryStagesPress(
        scene, new WizardStufe1fScreen(galleryPersonalStagesData({{"telefon_mobil", "+49 1"}}), {},
                                       [] {}));
}

GALLERY_ENTRY(wizardStufe1fWithoutNumber, "wizard_stufe_1f_without_number")
{
    // The save mode has to be spelled out to reach the second argument. Passing nullopt there
    // replaces the default A10042, so mitgliedernummer() reports no number to the page.
    GalleryStagesRig rig(GalleryStagesRig::Save::succeeds, std::nullopt);
    scene.push(new WizardStufe1fScreen(galleryPersonalStagesData(galleryStagesFilled), {}, [] {}));
}
