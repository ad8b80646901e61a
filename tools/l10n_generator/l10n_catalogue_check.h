#pragma once

#include "l10n_fault.h"
#include "l10n_resource_file.h"

#include <vector>

// Checks a resource file against the German one, which defines the catalogue: the same keys,
// the same signatures, every parameter used and none invented, plural choices that are well
// formed for the file's language. German itself is checked with `reference` null.
class L10nCatalogueCheck
{
public:
    // `complete`: the file must carry every German key (a full translation); a partial file
    // only holds texts already settled for a language that still shows English otherwise.
    static std::vector<L10nFault> check(const L10nResourceFile &file,
                                        const L10nResourceFile *reference, bool complete);

private:
    static void checkEntry(const L10nResourceFile &file, const L10nEntry &entry,
                           const L10nResourceFile *reference, std::vector<L10nFault> &faults);
    static void checkPlural(const L10nResourceFile &file, const L10nEntry &entry,
                            const L10nPiece &plural, std::vector<L10nFault> &faults);
};
