#pragma once

// A widget whose texts follow the interface language. retranslate() sets every text the
// widget owns from the current catalogue; the widget calls it once itself after building its
// children, and LanguageSwitch calls it again on the same widget at each language switch.
// It updates texts in place and never rebuilds anything, so focus, cursor and input survive.
// The switch reaches every such widget in the window (parents before children), so a page
// leaves the texts of its own Retranslatable parts to them.
class Retranslatable
{
public:
    virtual ~Retranslatable() = default;
    virtual void retranslate() = 0;
};
