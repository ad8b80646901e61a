// The first pages of the app.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/language_selection_screen.h"
#include "screens/welcome_screen.h"

GALLERY_ENTRY(screenLanguageSelection, "screen_language_selection")
{
    scene.push(new LanguageSelectionScreen([] {}, false));
}

GALLERY_ENTRY(screenWelcome, "screen_welcome")
{
    scene.push(new WelcomeScreen());
}
