#pragma once

#include "l10n_resource_file.h"

#include <QString>
#include <QStringList>

#include <map>

// Writes the C++ catalogue from checked resource files: AppLocalizations (one getter per fixed
// text, one abstract operation per text with parameters), one class per language with its fixed
// texts as constant data, and the lookup. A language without its own complete file shows the
// English texts, overridden by the texts already settled for it (its partial file): its fixed
// texts are one table merged from both, its operations those of English but the settled ones.
class L10nTableWriter
{
public:
    struct Sources
    {
        const L10nResourceFile *german = nullptr;
        std::map<QString, const L10nResourceFile *> complete; // by language, German included
        std::map<QString, const L10nResourceFile *> partial;  // by language
    };

    // The 28 languages of the catalogue in lookup order.
    static const QStringList &languageCodes();
    // The class of a language: "de" -> "AppLocalizationsDe".
    static QString className(const QString &language);

    // Writes `outputDir`/l10n/...; files whose content is unchanged are left untouched so a
    // build recompiles only what changed. False with `error` set when a file cannot be written.
    static bool write(const Sources &sources, const QString &outputDir, QString *error);
};
