// The first pages of the app.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/onboarding/language_selection_screen.h"
#include "screens/onboarding/welcome_screen.h"

GALLERY_ENTRY(screenLanguageSelection, "screen_language_selection")
{
    scene.push(new LanguageSelectionScreen([] {}, false));
}

GALLERY_ENTRY(screenWelcome, "screen_welcome")
{
    scene.push(new WelcomeScreen());
}
