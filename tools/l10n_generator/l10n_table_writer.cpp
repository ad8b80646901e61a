#include "l10n_table_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr auto kL10nFallbackLanguage = "en";

// The inside of a C++ string literal that QStringLiteral or a u"" prefix turns into UTF-16:
// printable ASCII as itself, everything else as a universal character name, so the generated
// sources are plain ASCII and do not depend on the compiler's source encoding.
QString l10nCppLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const char32_t c : text.toUcs4()) {
        if (c == U'"')
            out += QStringLiteral("\\\"");
        else if (c == U'\\')
            out += QStringLiteral("\\\\");
        else if (c == U'?')
            out += QStringLiteral("\\?");
        else if (c == U'\n')
            out += QStringLiteral("\\n");
        else if (c >= 0x20 && c < 0x7F)
            out += QChar(char16_t(c));
        else if (c <= 0xFFFF)
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    }
    out += u'"';
    return out;
}

QString l10nParameterDeclarations(const L10nEntry &entry)
{
    QStringList parts;
    for (const L10nParameter &parameter : entry.parameters) {
        parts << (parameter.type == L10nParameter::Type::Int ? QStringLiteral("int ")
                                                             : QStringLiteral("const QString &"))
                     + parameter.name;
    }
    return parts.join(QStringLiteral(", "));
}

QString l10nComment(const QString &text)
{
    QString oneLine = text;
    oneLine.replace(u'\n', QStringLiteral("\\n"));
    return QStringLiteral("    // ") + oneLine + u'\n';
}

// Adjacent fixed pieces become one literal.
std::vector<L10nPiece> l10nMergedPieces(const std::vector<L10nPiece> &pieces)
{
    std::vector<L10nPiece> merged;
    for (const L10nPiece &piece : pieces) {
        if (piece.kind == L10nPiece::Kind::Text && !merged.empty()
            && merged.back().kind == L10nPiece::Kind::Text)
            merged.back().text += piece.text;
        else
            merged.push_back(piece);
    }
    return merged;
}

bool l10nAllFixed(const std::vector<L10nPiece> &pieces)
{
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const L10nPiece &p) { return p.kind == L10nPiece::Kind::Text; });
}

QString l10nPieceExpression(const L10nEntry &entry, const L10nPiece &piece, int pluralIndex)
{
    switch (piece.kind) {
    case L10nPiece::Kind::Text:
        return u'u' + l10nCppLiteral(piece.text);
    case L10nPiece::Kind::Parameter: {
        const L10nParameter &parameter = entry.parameters[size_t(piece.parameter - 1)];
        return parameter.type == L10nParameter::Type::Int
                   ? QStringLiteral("TextComposer::number(%1)").arg(parameter.name)
                   : parameter.name;
    }
    case L10nPiece::Kind::Plural:
        return QStringLiteral("plural%1").arg(pluralIndex);
    }
    return QString();
}

// An expression of type QString for a list of pieces; plural choices are already in locals
// plural1, plural2, ... numbered in the order they appear.
QString l10nTextExpression(const L10nEntry &entry, const std::vector<L10nPiece> &pieces,
                           int *pluralCounter)
{
    const std::vector<L10nPiece> merged = l10nMergedPieces(pieces);
    if (l10nAllFixed(merged)) {
        const QString text = merged.empty() ? QString() : merged.front().text;
        return text.isEmpty() ? QStringLiteral("QString()")
                              : QStringLiteral("QStringLiteral(%1)").arg(l10nCppLiteral(text));
    }
    if (merged.size() == 1)
        return l10nPieceExpression(entry, merged.front(),
                                   merged.front().kind == L10nPiece::Kind::Plural ? ++*pluralCounter
                                                                                  : 0);
    QStringList parts;
    for (const L10nPiece &piece : merged) {
        const int index = piece.kind == L10nPiece::Kind::Plural ? ++*pluralCounter : 0;
        parts << l10nPieceExpression(entry, piece, index);
    }
    return QStringLiteral("TextComposer::join({%1})").arg(parts.join(QStringLiteral(", ")));
}

QString l10nFormBits(const L10nPiece &plural)
{
    QStringList bits;
    for (const L10nPluralForm &form : plural.forms) {
        QString name = form.category;
        name[0] = name[0].toUpper();
        bits << QStringLiteral("PluralChoice::") + name;
    }
    return bits.join(QStringLiteral(" | "));
}

// The operation of a text with parameters; fixed texts are data (l10nFixedTextTable).
QString l10nMethodDefinition(const QString &className, const L10nEntry &entry,
                             const QString &language)
{
    QString out;
    out += QStringLiteral("QString %1::%2(%3) const\n{\n")
               .arg(className, entry.key, l10nParameterDeclarations(entry));
    int pluralIndex = 0;
    for (const L10nPiece &piece : entry.pieces) {
        if (piece.kind != L10nPiece::Kind::Plural)
            continue;
        ++pluralIndex;
        const QString count = entry.parameters[size_t(piece.parameter - 1)].name;
        out += QStringLiteral(
                   "    const PluralChoice::Category form%1 = PluralChoice::select(u\"%2\", "
                   "%3, %4);\n")
                   .arg(pluralIndex)
                   .arg(language, count, l10nFormBits(piece));
        out += QStringLiteral("    QString plural%1;\n").arg(pluralIndex);
        for (size_t i = 0; i < piece.forms.size(); ++i) {
            const L10nPluralForm &form = piece.forms[i];
            int unused = 0;
            const QString value = l10nTextExpression(entry, form.pieces, &unused);
            const bool last = i + 1 == piece.forms.size();
            QString name = form.category;
            name[0] = name[0].toUpper();
            if (last)
                out += i == 0 ? QString() : QStringLiteral("    else\n");
            else
                out += QStringLiteral("    %1if (form%2 == PluralChoice::%3)\n")
                           .arg(i == 0 ? QString() : QStringLiteral("else "))
                           .arg(pluralIndex)
                           .arg(name);
            out += QStringLiteral("        plural%1 = %2;\n").arg(pluralIndex).arg(value);
        }
    }
    int counter = 0;
    out += QStringLiteral("    return %1;\n}\n\n")
               .arg(l10nTextExpression(entry, entry.pieces, &counter));
    return out;
}

QString l10nOperationDeclaration(const L10nEntry &entry, bool inBase)
{
    return QStringLiteral("    %1QString %2(%3) const%4;\n")
        .arg(inBase ? QStringLiteral("virtual ") : QString(), entry.key,
             l10nParameterDeclarations(entry),
             inBase ? QStringLiteral(" = 0") : QStringLiteral(" override"));
}

// A fixed entry's text: its pieces are all fixed (the check refuses anything else there).
QString l10nFixedText(const L10nEntry &entry)
{
    QString text;
    for (const L10nPiece &piece : entry.pieces)
        text += piece.text;
    return text;
}

QHash<QString, QString> l10nFixedTextsByKey(const L10nResourceFile *file)
{
    QHash<QString, QString> texts;
    if (file) {
        for (const L10nEntry &entry : file->entries()) {
            if (!entry.hasSignature)
                texts.insert(entry.key, l10nFixedText(entry));
        }
    }
    return texts;
}

// The language's fixed texts in German's order: its own file's text, else (a language that
// shows English until its translation lands) the English one.
QStringList l10nFixedTexts(const L10nResourceFile &german, const L10nResourceFile *own,
                           const L10nResourceFile &english)
{
    const QHash<QString, QString> ownTexts = l10nFixedTextsByKey(own);
    const QHash<QString, QString> englishTexts = l10nFixedTextsByKey(&english);
    QStringList texts;
    for (const L10nEntry &entry : german.entries()) {
        if (!entry.hasSignature)
            texts << ownTexts.value(entry.key, englishTexts.value(entry.key));
    }
    return texts;
}

// A language's fixed texts as two arrays of constants: the texts back to back and where each
// begins. Plain data without pointers, so loading the library relocates none of it.
QString l10nFixedTextTable(const L10nResourceFile &german, const QStringList &texts, bool merged)
{
    QString out = QStringLiteral("namespace {\n\n"
                                 "// The fixed texts back to back in UTF-16, in the order of "
                                 "app_de.l10n%1.\n"
                                 "constexpr char16_t kFixedTextUnits[] =\n")
                      .arg(merged ? QStringLiteral(": English's, the texts already settled for "
                                                   "this\n// language in their place")
                                  : QString());
    QStringList keys;
    for (const L10nEntry &entry : german.entries()) {
        if (!entry.hasSignature)
            keys << entry.key;
    }
    if (texts.isEmpty())
        out += QStringLiteral("    u\"\";\n");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        out += QStringLiteral("    u%1%2 // %3\n")
                   .arg(l10nCppLiteral(texts[i]),
                        i + 1 == texts.size() ? QStringLiteral(";") : QString(), keys[i]);
    }
    out += QStringLiteral("\n// Where each text begins in kFixedTextUnits, in UTF-16 code units, "
                          "and where the last\n// one ends.\n"
                          "constexpr quint32 kFixedTextOffsets[] = {");
    qsizetype offset = 0;
    for (qsizetype i = 0; i <= texts.size(); ++i) {
        out += i % 12 == 0 ? QStringLiteral("\n    ") : QStringLiteral(" ");
        out += QString::number(offset) + u',';
        if (i < texts.size())
            offset += texts[i].size();
    }
    out += QStringLiteral("\n};\n\n} // namespace\n\n");
    return out;
}

// Inside the constructor, where the base's count is in reach: the offsets cover every fixed
// text, and the compiler's count of the texts' code units (escapes and surrogate pairs
// included) is the generator's.
QString l10nFixedTextAssertions()
{
    return QStringLiteral(
        "    static_assert(std::size(kFixedTextOffsets) == std::size_t(kFixedTextCount) + 1);\n"
        "    static_assert(std::size(kFixedTextUnits) == "
        "kFixedTextOffsets[kFixedTextCount] + 1);\n");
}

QString l10nHeaderBanner(const QString &from)
{
    return QStringLiteral("// Generated by l10n_generator from %1; edit the resource file, "
                          "not this file.\n")
        .arg(from);
}

bool l10nWriteIfChanged(const QString &path, const QString &content, QString *error)
{
    const QByteArray bytes = content.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = path + QStringLiteral(": cannot be written: ") + file.errorString();
        return false;
    }
    return true;
}

QString l10nBaseHeader(const L10nResourceFile &german)
{
    QString out = l10nHeaderBanner(QStringLiteral("app_de.l10n"));
    out += QStringLiteral(R"(#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class QWidget;

// The app's message catalogue: one getter per fixed text and one operation per text with
// parameters, one immutable table per language. Fixed texts are constants: a getter returns a
// QString over the text's static data in the table's language, so reading one allocates and
// copies nothing. The getters are not virtual: each language hands its fixed texts over as two
// arrays of plain data, which loading the library neither relocates nor copies, where a virtual
// getter would cost every language a function with its unwind entry per text and a vtable slot
// per text relocated at each start. The operations with parameters are implemented by each
// language. Whole-number parameters are written in ASCII digits.
class AppLocalizations
{
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // The table of the app's current language (see LocalizationScope), or nullptr while none is
    // installed. Every page and dialog lives below the root, so the place does not change the
    // answer; callers pass themselves.
    static const AppLocalizations *of(const QWidget *place);
    // True when the locale's language, after replacing a deprecated code, has a table.
    static bool isSupported(QStringView locale);
    // The language codes that have a table, in lookup order.
    static const QStringList &supportedLanguageCodes();

    // The language code of the table ("de", "sr", ...).
    const QString &localeName() const { return m_localeName; }

)");
    int fixedCount = 0;
    for (const L10nEntry &entry : german.entries()) {
        out += l10nComment(entry.source);
        out += entry.hasSignature
                   ? l10nOperationDeclaration(entry, true)
                   : QStringLiteral("    QString %1() const { return fixedText(%2); }\n")
                         .arg(entry.key)
                         .arg(fixedCount++);
    }
    out += QStringLiteral(R"(
protected:
    // The number of fixed texts: the getters without parameters, numbered in the order of
    // app_de.l10n.
    static constexpr int kFixedTextCount = %1;

    // A language's fixed texts: all of them back to back in `units`, text i from offsets[i] to
    // offsets[i + 1] (UTF-16 code units, kFixedTextCount + 1 offsets). Both arrays are
    // constants of the language's file and outlive every table.
    struct FixedTexts
    {
        const char16_t *units;
        const quint32 *offsets;
    };

    AppLocalizations(const QString &localeName, const FixedTexts &fixedTexts);

private:
    // Fixed text `index` over the language's static data; the empty text is a null QString.
    QString fixedText(int index) const;

    const QString m_localeName;
    const FixedTexts m_fixedTexts;
};
)")
               .arg(fixedCount);
    out += QStringLiteral(R"(
// A new table for the locale's language ("de", "de_AT", "sr-Latn"; a deprecated code such as
// "mo" is read as its current one). Throws std::invalid_argument for a language without a table.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(QStringView locale);
)");
    return out;
}

QString l10nBaseSource()
{
    QString out = l10nHeaderBanner(QStringLiteral("app_de.l10n"));
    out += QStringLiteral("#include \"l10n/app_localizations.h\"\n\n");
    for (const QString &code : L10nTableWriter::languageCodes())
        out += QStringLiteral("#include \"l10n/app_localizations_%1.h\"\n").arg(code);
    out += QStringLiteral(R"(#include "l10n/locale_code.h"
#include "l10n/localization_scope.h"

#include <stdexcept>

AppLocalizations::AppLocalizations(const QString &localeName, const FixedTexts &fixedTexts)
    : m_localeName(localeName)
    , m_fixedTexts(fixedTexts)
{
}

AppLocalizations::~AppLocalizations() = default;

QString AppLocalizations::fixedText(int index) const
{
    const quint32 begin = m_fixedTexts.offsets[index];
    const quint32 end = m_fixedTexts.offsets[index + 1];
    // Over no data fromRawData still makes a non-null string; an empty text is null, as every
    // other empty QString is.
    if (begin == end)
        return QString();
    return QString::fromRawData(reinterpret_cast<const QChar *>(m_fixedTexts.units + begin),
                                qsizetype(end - begin));
}

const AppLocalizations *AppLocalizations::of(const QWidget *)
{
    return LocalizationScope::instance().current();
}

bool AppLocalizations::isSupported(QStringView locale)
{
    return supportedLanguageCodes().contains(LocaleCode::languageOf(locale));
}

const QStringList &AppLocalizations::supportedLanguageCodes()
{
    static const QStringList codes = {
)");
    for (const QString &code : L10nTableWriter::languageCodes())
        out += QStringLiteral("        QStringLiteral(\"%1\"),\n").arg(code);
    out += QStringLiteral(R"(    };
    return codes;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(QStringView locale)
{
    const QString language = LocaleCode::languageOf(locale);
)");
    for (const QString &code : L10nTableWriter::languageCodes()) {
        out +=
            QStringLiteral("    if (language == u\"%1\")\n        return std::make_unique<%2>();\n")
                .arg(code, L10nTableWriter::className(code));
    }
    out += QStringLiteral(
        R"(    throw std::invalid_argument(LocaleCode::unsupportedLocaleMessage(locale).toStdString());
}
)");
    return out;
}

} // namespace

const QStringList &L10nTableWriter::languageCodes()
{
    static const QStringList codes = {
        QStringLiteral("ar"), QStringLiteral("bg"), QStringLiteral("cs"), QStringLiteral("da"),
        QStringLiteral("de"), QStringLiteral("el"), QStringLiteral("en"), QStringLiteral("es"),
        QStringLiteral("et"), QStringLiteral("fi"), QStringLiteral("fr"), QStringLiteral("hr"),
        QStringLiteral("hu"), QStringLiteral("it"), QStringLiteral("lt"), QStringLiteral("lv"),
        QStringLiteral("nb"), QStringLiteral("nl"), QStringLiteral("pl"), QStringLiteral("pt"),
        QStringLiteral("ro"), QStringLiteral("ru"), QStringLiteral("sk"), QStringLiteral("sl"),
        QStringLiteral("sr"), QStringLiteral("sv"), QStringLiteral("tr"), QStringLiteral("uk")};
    return codes;
}

QString L10nTableWriter::className(const QString &language)
{
    return QStringLiteral("AppLocalizations") + language.at(0).toUpper() + language.mid(1);
}

bool L10nTableWriter::write(const Sources &sources, const QString &outputDir, QString *error)
{
    const QString dir = outputDir + QStringLiteral("/l10n");
    if (!QDir().mkpath(dir)) {
        *error = dir + QStringLiteral(": cannot be created");
        return false;
    }
    if (!l10nWriteIfChanged(dir + QStringLiteral("/app_localizations.h"),
                            l10nBaseHeader(*sources.german), error)
        || !l10nWriteIfChanged(dir + QStringLiteral("/app_localizations.cpp"), l10nBaseSource(),
                               error))
        return false;

    const QString fallback = QLatin1String(kL10nFallbackLanguage);
    for (const QString &code : languageCodes()) {
        const QString name = className(code);
        const auto complete = sources.complete.find(code);
        const bool hasOwn = complete != sources.complete.end();
        const auto partial = sources.partial.find(code);
        const L10nResourceFile *file = hasOwn                             ? complete->second
                                       : partial != sources.partial.end() ? partial->second
                                                                          : nullptr;
        const QString fallbackName = QStringLiteral("app_%1.l10n").arg(fallback);
        const QString from = hasOwn ? QFileInfo(file->path()).fileName()
                             : file ? QStringLiteral("partial/%1 and %2")
                                          .arg(QFileInfo(file->path()).fileName(), fallbackName)
                                    : fallbackName;
        // The English table is the base of every language that still shows English.
        const bool isBase = code == fallback;
        const QString base = hasOwn ? QStringLiteral("AppLocalizations") : className(fallback);

        QString header = l10nHeaderBanner(from);
        header += QStringLiteral("#pragma once\n\n#include \"l10n/app_localizations%1.h\"\n\n")
                      .arg(hasOwn ? QString() : u'_' + fallback);
        if (!hasOwn) {
            header += QStringLiteral(
                "// Until its translation lands this language shows the English texts (their "
                "plural\n// forms chosen by the English rules they are written for); the texts "
                "already settled\n// for it replace them.\n");
        }
        // Only the lookup hands tables out, so the classes stay inside the library: exported,
        // their functions would fill the dynamic symbol table that the loader searches, and the
        // memory it occupies, at every start.
        header += QStringLiteral("#pragma GCC visibility push(hidden)\n\n");
        header += QStringLiteral("class %1%2 : public %3\n{\npublic:\n    %1();\n\n")
                      .arg(name, isBase ? QString() : QStringLiteral(" final"), base);
        QString source = l10nHeaderBanner(from);
        source += QStringLiteral("#include \"l10n/app_localizations_%1.h\"\n\n"
                                 "#include \"l10n/plural_choice.h\"\n"
                                 "#include \"l10n/text_composer.h\"\n\n"
                                 "#include <iterator>\n\n")
                      .arg(code);
        source += l10nFixedTextTable(
            *sources.german, l10nFixedTexts(*sources.german, file, *sources.complete.at(fallback)),
            !hasOwn);
        source += QStringLiteral("%1::%1()\n    : %2(QStringLiteral(\"%3\"), "
                                 "{kFixedTextUnits, kFixedTextOffsets})\n{\n%4}\n\n")
                      .arg(name, base, code, l10nFixedTextAssertions());
        if (isBase) {
            source += QStringLiteral("%1::%1(const QString &localeName, const FixedTexts "
                                     "&fixedTexts)\n    : %2(localeName, fixedTexts)\n{\n}\n\n")
                          .arg(name, base);
        }
        if (file) {
            for (const L10nEntry &entry : file->entries()) {
                if (!entry.hasSignature)
                    continue;
                header += l10nOperationDeclaration(entry, false);
                source += l10nMethodDefinition(name, entry, code);
            }
        }
        if (isBase) {
            header += QStringLiteral("\nprotected:\n    // For the languages that show English "
                                     "until their translation lands, with their own table of\n"
                                     "    // fixed texts.\n"
                                     "    %1(const QString &localeName, const FixedTexts "
                                     "&fixedTexts);\n")
                          .arg(name);
        }
        header += QStringLiteral("};\n\n#pragma GCC visibility pop\n");
        if (!l10nWriteIfChanged(dir + QStringLiteral("/app_localizations_%1.h").arg(code), header,
                                error)
            || !l10nWriteIfChanged(dir + QStringLiteral("/app_localizations_%1.cpp").arg(code),
                                   source, error))
            return false;
    }
    return true;
}
