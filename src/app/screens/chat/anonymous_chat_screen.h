#pragma once

#include "widgets/kit/placeholder_page.h"

// The anonymous support chat, opened over the wizard's stages, gates and status screen and
// over the problem help. A stand-in until the chat is built; closing it returns to the page
// below unchanged.
class AnonymousChatScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit AnonymousChatScreen(QWidget *parent = nullptr);

    void retranslate() override;
};
