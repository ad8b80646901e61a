// Reads the catalogue's resource files, checks every one against German and writes the C++
// tables. Any fault fails the build with "file:line: key: fault" lines on stderr.
//
//     l10n_generator SOURCE_DIR OUTPUT_DIR
//
// SOURCE_DIR holds app_<code>.l10n (complete languages, German and English at least) and
// partial/app_<code>.l10n (texts already settled for a language that otherwise shows English).

#include "l10n_catalogue_check.h"
#include "l10n_resource_file.h"
#include "l10n_table_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <list>

namespace {

void printFault(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Every file of the form app_*.l10n in `dir`; a name whose code is not a catalogue language is
// a fault rather than a file silently left out.
std::list<L10nResourceFile> readDirectory(const QString &dir, std::vector<L10nFault> &faults)
{
    std::list<L10nResourceFile> files;
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("app_*.l10n")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = QDir(dir).filePath(name);
        const QString language = L10nResourceFile::languageOfPath(path);
        if (!L10nTableWriter::languageCodes().contains(language)) {
            faults.push_back(
                {path, 1, QString(),
                 QStringLiteral("not a catalogue language: the name is app_<code>.l10n "
                                "with one of the codes %1")
                     .arg(L10nTableWriter::languageCodes().join(u' '))});
            continue;
        }
        files.push_back(L10nResourceFile::read(path));
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        printFault(QStringLiteral("usage: l10n_generator SOURCE_DIR OUTPUT_DIR"));
        return 2;
    }
    const QString sourceDir = arguments[1];
    const QString outputDir = arguments[2];

    std::vector<L10nFault> faults;
    const std::list<L10nResourceFile> complete = readDirectory(sourceDir, faults);
    const std::list<L10nResourceFile> partial =
        readDirectory(QDir(sourceDir).filePath(QStringLiteral("partial")), faults);

    L10nTableWriter::Sources sources;
    for (const L10nResourceFile &file : complete)
        sources.complete[file.language()] = &file;
    for (const char *needed : {"de", "en"}) {
        if (!sources.complete.count(QLatin1String(needed))) {
            faults.push_back(
                {QDir(sourceDir).filePath(QStringLiteral("app_%1.l10n").arg(QLatin1String(needed))),
                 0, QString(),
                 QStringLiteral("missing: German defines the catalogue and English "
                                "stands in for languages without their own file")});
        }
    }
    const auto german = sources.complete.find(QStringLiteral("de"));
    if (german != sources.complete.end()) {
        sources.german = german->second;
        for (const L10nResourceFile &file : complete) {
            const bool isGerman = &file == sources.german;
            const auto found =
                L10nCatalogueCheck::check(file, isGerman ? nullptr : sources.german, true);
            faults.insert(faults.end(), found.begin(), found.end());
        }
        for (const L10nResourceFile &file : partial) {
            if (sources.complete.count(file.language())) {
                faults.push_back(
                    {file.path(), 1, QString(),
                     QStringLiteral("app_%1.l10n is complete now: carry these texts over into it "
                                    "and delete this partial file")
                         .arg(file.language())});
                continue;
            }
            const auto found = L10nCatalogueCheck::check(file, sources.german, false);
            faults.insert(faults.end(), found.begin(), found.end());
            sources.partial[file.language()] = &file;
        }
    }

    if (!faults.empty()) {
        std::stable_sort(faults.begin(), faults.end(), [](const L10nFault &a, const L10nFault &b) {
            return a.path != b.path ? a.path < b.path : a.line < b.line;
        });
        for (const L10nFault &fault : faults)
            printFault(fault.text());
        printFault(QStringLiteral("l10n_generator: %1 fault(s) in the catalogue's resource files")
                       .arg(faults.size()));
        return 1;
    }

    QString error;
    if (!L10nTableWriter::write(sources, outputDir, &error)) {
        printFault(error);
        return 1;
    }
    return 0;
}
