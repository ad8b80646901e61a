#include "l10n_catalogue_check.h"

#include "l10n/plural_choice.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <map>

namespace {

// Names the generated class uses itself, and C++ keywords: neither can be a key.
bool l10nIsReservedName(const QString &name)
{
    static const QSet<QString> reserved = {
        QStringLiteral("localeName"),  QStringLiteral("of"),
        QStringLiteral("isSupported"), QStringLiteral("supportedLanguageCodes"),
        QStringLiteral("alignas"),     QStringLiteral("alignof"),
        QStringLiteral("and"),         QStringLiteral("asm"),
        QStringLiteral("auto"),        QStringLiteral("bool"),
        QStringLiteral("break"),       QStringLiteral("case"),
        QStringLiteral("catch"),       QStringLiteral("char"),
        QStringLiteral("class"),       QStringLiteral("concept"),
        QStringLiteral("const"),       QStringLiteral("consteval"),
        QStringLiteral("constexpr"),   QStringLiteral("constinit"),
        QStringLiteral("continue"),    QStringLiteral("co_await"),
        QStringLiteral("co_return"),   QStringLiteral("co_yield"),
        QStringLiteral("decltype"),    QStringLiteral("default"),
        QStringLiteral("delete"),      QStringLiteral("do"),
        QStringLiteral("double"),      QStringLiteral("else"),
        QStringLiteral("enum"),        QStringLiteral("explicit"),
        QStringLiteral("export"),      QStringLiteral("extern"),
        QStringLiteral("false"),       QStringLiteral("float"),
        QStringLiteral("for"),         QStringLiteral("friend"),
        QStringLiteral("goto"),        QStringLiteral("if"),
        QStringLiteral("inline"),      QStringLiteral("int"),
        QStringLiteral("long"),        QStringLiteral("mutable"),
        QStringLiteral("namespace"),   QStringLiteral("new"),
        QStringLiteral("noexcept"),    QStringLiteral("not"),
        QStringLiteral("nullptr"),     QStringLiteral("operator"),
        QStringLiteral("or"),          QStringLiteral("private"),
        QStringLiteral("protected"),   QStringLiteral("public"),
        QStringLiteral("register"),    QStringLiteral("requires"),
        QStringLiteral("return"),      QStringLiteral("short"),
        QStringLiteral("signed"),      QStringLiteral("sizeof"),
        QStringLiteral("static"),      QStringLiteral("struct"),
        QStringLiteral("switch"),      QStringLiteral("template"),
        QStringLiteral("this"),        QStringLiteral("throw"),
        QStringLiteral("true"),        QStringLiteral("try"),
        QStringLiteral("typedef"),     QStringLiteral("typeid"),
        QStringLiteral("typename"),    QStringLiteral("union"),
        QStringLiteral("unsigned"),    QStringLiteral("using"),
        QStringLiteral("virtual"),     QStringLiteral("void"),
        QStringLiteral("volatile"),    QStringLiteral("while"),
        QStringLiteral("xor")};
    return reserved.contains(name);
}

const QStringList &l10nCategoryOrder()
{
    static const QStringList order = {QStringLiteral("zero"), QStringLiteral("one"),
                                      QStringLiteral("two"),  QStringLiteral("few"),
                                      QStringLiteral("many"), QStringLiteral("other")};
    return order;
}

PluralChoice::Category l10nCategoryBit(const QString &name)
{
    return PluralChoice::Category(1u << l10nCategoryOrder().indexOf(name));
}

// The categories whole numbers fall into in `language`. CLDR's integer rules repeat within
// every hundred or thousand; a million is added for the "many" of the Romance languages.
unsigned l10nIntegerCategories(const QString &language)
{
    static QHash<QString, unsigned> cache;
    auto it = cache.constFind(language);
    if (it != cache.constEnd())
        return *it;
    unsigned categories = 0;
    for (int count = 0; count <= 1000; ++count)
        categories |= PluralChoice::cldrCategory(language, count);
    categories |= PluralChoice::cldrCategory(language, 1000000);
    cache.insert(language, categories);
    return categories;
}

void l10nCollectReferences(const std::vector<L10nPiece> &pieces, std::vector<int> &references)
{
    for (const L10nPiece &piece : pieces) {
        if (piece.kind == L10nPiece::Kind::Parameter) {
            references.push_back(piece.parameter);
        } else if (piece.kind == L10nPiece::Kind::Plural) {
            references.push_back(piece.parameter);
            for (const L10nPluralForm &form : piece.forms)
                l10nCollectReferences(form.pieces, references);
        }
    }
}

bool l10nShowsParameter(const std::vector<L10nPiece> &pieces, int parameter)
{
    for (const L10nPiece &piece : pieces) {
        if (piece.kind == L10nPiece::Kind::Parameter && piece.parameter == parameter)
            return true;
    }
    return false;
}

QString l10nParameterText(const L10nParameter &parameter)
{
    return (parameter.type == L10nParameter::Type::Int ? QStringLiteral("int ")
                                                       : QStringLiteral("String "))
           + parameter.name;
}

} // namespace

std::vector<L10nFault> L10nCatalogueCheck::check(const L10nResourceFile &file,
                                                 const L10nResourceFile *reference, bool complete)
{
    std::vector<L10nFault> faults = file.faults();
    std::map<QString, int> firstLine;
    for (const L10nEntry &entry : file.entries()) {
        const auto [it, inserted] = firstLine.emplace(entry.key, entry.line);
        if (!inserted) {
            faults.push_back({file.path(), entry.line, entry.key,
                              QStringLiteral("duplicate key (first at line %1)").arg(it->second)});
            continue;
        }
        checkEntry(file, entry, reference, faults);
    }
    if (!reference || !complete)
        return faults;
    // A key whose line could not be read is reported as such, not as missing as well.
    QSet<QString> unreadable;
    for (const L10nFault &fault : file.faults())
        unreadable.insert(fault.key);
    // A missing key is reported where it belongs: before the next German key the file has.
    const std::vector<L10nEntry> &germanEntries = reference->entries();
    for (size_t i = 0; i < germanEntries.size(); ++i) {
        const L10nEntry &german = germanEntries[i];
        if (firstLine.count(german.key) || unreadable.contains(german.key))
            continue;
        int line = std::max(1, file.lineCount());
        for (size_t j = i + 1; j < germanEntries.size(); ++j) {
            const auto next = firstLine.find(germanEntries[j].key);
            if (next != firstLine.end()) {
                line = next->second;
                break;
            }
        }
        faults.push_back({file.path(), line, german.key,
                          QStringLiteral("missing (German has it at %1:%2)")
                              .arg(reference->path())
                              .arg(german.line)});
    }
    return faults;
}

void L10nCatalogueCheck::checkEntry(const L10nResourceFile &file, const L10nEntry &entry,
                                    const L10nResourceFile *reference,
                                    std::vector<L10nFault> &faults)
{
    const auto fault = [&](const QString &message) {
        faults.push_back({file.path(), entry.line, entry.key, message});
    };
    if (!reference && l10nIsReservedName(entry.key)) {
        fault(QStringLiteral("the name is reserved (C++ keyword or catalogue member)"));
        return;
    }
    if (reference) {
        const L10nEntry *german = reference->find(entry.key);
        if (!german) {
            fault(QStringLiteral("unknown key (German has no such key)"));
            return;
        }
        if (german->hasSignature != entry.hasSignature
            || german->parameters.size() != entry.parameters.size()) {
            const auto count = [](const L10nEntry &e) {
                return e.hasSignature ? QStringLiteral("%1 parameter(s) %2")
                                            .arg(e.parameters.size())
                                            .arg(e.signatureText())
                                      : QStringLiteral("no parameters");
            };
            const bool tooMany = entry.parameters.size() > german->parameters.size();
            fault(QStringLiteral("%1: %2, German has %3")
                      .arg(tooMany ? QStringLiteral("parameter too many")
                                   : QStringLiteral("parameter too few"),
                           count(entry), count(*german)));
            return;
        }
        for (size_t i = 0; i < entry.parameters.size(); ++i) {
            if (!(entry.parameters[i] == german->parameters[i])) {
                fault(QStringLiteral("parameter %1 is '%2', German has '%3'")
                          .arg(i + 1)
                          .arg(l10nParameterText(entry.parameters[i]),
                               l10nParameterText(german->parameters[i])));
                return;
            }
        }
    }
    for (const L10nParameter &parameter : entry.parameters) {
        if (l10nIsReservedName(parameter.name))
            fault(QStringLiteral("parameter name '%1' is a C++ keyword").arg(parameter.name));
    }

    std::vector<int> references;
    l10nCollectReferences(entry.pieces, references);
    const int declared = int(entry.parameters.size());
    QSet<int> reported;
    for (const int index : references) {
        if (index > declared && !reported.contains(index)) {
            reported.insert(index);
            fault(declared == 0
                      ? QStringLiteral("parameter too many: {%1} in a text without parameters")
                            .arg(index)
                      : QStringLiteral("parameter too many: {%1}, the key has %2 parameter(s) %3")
                            .arg(index)
                            .arg(declared)
                            .arg(entry.signatureText()));
        }
    }
    for (int i = 1; i <= declared; ++i) {
        if (std::find(references.begin(), references.end(), i) == references.end())
            fault(QStringLiteral("parameter too few: {%1} (%2) is declared but not used")
                      .arg(i)
                      .arg(entry.parameters[size_t(i - 1)].name));
    }
    for (const L10nPiece &piece : entry.pieces) {
        if (piece.kind == L10nPiece::Kind::Plural)
            checkPlural(file, entry, piece, faults);
    }
}

void L10nCatalogueCheck::checkPlural(const L10nResourceFile &file, const L10nEntry &entry,
                                     const L10nPiece &plural, std::vector<L10nFault> &faults)
{
    const auto fault = [&](const QString &message) {
        faults.push_back(
            {file.path(), entry.line, entry.key, QStringLiteral("plural choice: ") + message});
    };
    const int count = plural.parameter;
    if (count <= int(entry.parameters.size())
        && entry.parameters[size_t(count - 1)].type != L10nParameter::Type::Int) {
        fault(QStringLiteral("its count {%1} is not an int parameter").arg(count));
        return;
    }
    unsigned given = 0;
    int previous = -1;
    for (const L10nPluralForm &form : plural.forms) {
        const int index = int(l10nCategoryOrder().indexOf(form.category));
        if (given & l10nCategoryBit(form.category)) {
            fault(QStringLiteral("form '%1' is given twice").arg(form.category));
            return;
        }
        if (index < previous) {
            fault(QStringLiteral("forms must stand in the order zero / one / two / few / many "
                                 "/ other"));
            return;
        }
        previous = index;
        given |= l10nCategoryBit(form.category);
    }
    for (const char *needed : {"one", "other"}) {
        if (!(given & l10nCategoryBit(QLatin1String(needed)))) {
            fault(QStringLiteral("the '%1' form is missing").arg(QLatin1String(needed)));
            return;
        }
    }
    const QString language = file.language();
    if (language.isEmpty())
        return;
    const unsigned categories = l10nIntegerCategories(language);
    for (const L10nPluralForm &form : plural.forms) {
        const PluralChoice::Category bit = l10nCategoryBit(form.category);
        const bool selectable = bit == PluralChoice::Zero || bit == PluralChoice::One
                                || bit == PluralChoice::Other || (categories & bit);
        if (!selectable)
            fault(QStringLiteral("form '%1' is never chosen: '%2' has no such category for "
                                 "whole numbers")
                      .arg(form.category, language));
    }
    // A form that several counts share must show the count whenever the other form does:
    // Russian "one" also covers 21 and 31, so a fixed "1 день" would be wrong there.
    const auto other = std::find_if(plural.forms.begin(), plural.forms.end(),
                                    [](const L10nPluralForm &f) { return f.category == u"other"; });
    if (!l10nShowsParameter(other->pieces, count))
        return;
    std::map<unsigned, QList<int>> countsOfForm;
    for (int n = 0; n <= 1000; ++n)
        countsOfForm[PluralChoice::select(language, n, given)].append(n);
    for (const L10nPluralForm &form : plural.forms) {
        const QList<int> &counts = countsOfForm[l10nCategoryBit(form.category)];
        if (counts.size() > 1 && !l10nShowsParameter(form.pieces, count)) {
            QStringList sample;
            for (int i = 0; i < counts.size() && i < 4; ++i)
                sample << QString::number(counts[i]);
            fault(QStringLiteral("form '%1' must show the count {%2}: in '%3' it is chosen for "
                                 "%4, ...")
                      .arg(form.category)
                      .arg(count)
                      .arg(language, sample.join(QStringLiteral(", "))));
        }
    }
}
