#pragma once

#include <QSet>
#include <QString>

// The nationality words of the states of the EU, the EEA and Switzerland (German itself not
// among them): German words with and without umlauts and English words, lower case. 65 words.
class WizardEuEeaNationalities
{
public:
    static const QSet<QString> &words();
    // `word` is compared as given: the caller trims and lower-cases it.
    static bool contains(const QString &word) { return words().contains(word); }
};
