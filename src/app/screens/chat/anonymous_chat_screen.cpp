#include "screens/chat/anonymous_chat_screen.h"

#include "l10n/app_localizations.h"

AnonymousChatScreen::AnonymousChatScreen(QWidget *parent)
    : PlaceholderPage(parent)
{
    setObjectName(QStringLiteral("AnonymousChatScreen"));
    retranslate();
}

void AnonymousChatScreen::retranslate()
{
    PlaceholderPage::retranslate();
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    setTitle(texts->tovikAnonymousChatTitle());
    setLines({texts->tovikAnonymousChatWelcome()});
}
