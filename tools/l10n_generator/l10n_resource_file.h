#pragma once

#include "l10n_entry.h"
#include "l10n_fault.h"

#include <QString>

#include <vector>

// A catalogue resource file (`app_<code>.l10n`) read into entries. Reading never stops at the
// first fault: every line that cannot be read is reported and skipped, so one build shows
// all faults of a file at once.
class L10nResourceFile
{
public:
    // Reads `path`; the language is the code in the file name (`app_de.l10n` -> "de").
    static L10nResourceFile read(const QString &path);
    // Reads `content` as if it were the file at `path` (tests, and read()).
    static L10nResourceFile parse(const QString &path, const QString &content);

    // "de" for `.../app_de.l10n`; empty when the name does not follow that pattern.
    static QString languageOfPath(const QString &path);

    const QString &path() const { return m_path; }
    const QString &language() const { return m_language; }
    const std::vector<L10nEntry> &entries() const { return m_entries; }
    const std::vector<L10nFault> &faults() const { return m_faults; }
    // Number of lines, for faults that belong to the end of the file.
    int lineCount() const { return m_lineCount; }

    const L10nEntry *find(const QString &key) const;

private:
    void parseLine(const QString &line, int lineNumber);

    QString m_path;
    QString m_language;
    std::vector<L10nEntry> m_entries;
    std::vector<L10nFault> m_faults;
    int m_lineCount = 0;
};
