#pragma once

// Where the Navigator places a dialog over the pages.
enum class DialogPlacement {
    Center,      // a card in the middle
    BottomSheet, // a panel along the bottom edge
    FullScreen,  // nearly the whole window (large dialogs such as the live chat)
};

struct DialogOptions
{
    // A click beside the dialog (on the dimmed pages) or Escape closes it as rejected.
    bool dismissible = true;
    DialogPlacement placement = DialogPlacement::Center;
};
