#include "l10n_resource_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A line that cannot be read; caught per line so the rest of the file is still read.
struct L10nSyntaxError
{
    QString message;
};

// Reads the text after "=" piece by piece.
class L10nTextReader
{
public:
    explicit L10nTextReader(QStringView text)
        : m_text(text)
    {}

    std::vector<L10nPiece> readText()
    {
        std::vector<L10nPiece> pieces = readPieces(false);
        skipSpaces();
        if (!atEnd())
            fail(QStringLiteral("unexpected '%1' in the text").arg(m_text[m_pos]));
        if (pieces.empty())
            fail(QStringLiteral("the text is missing (write \"\" for an empty text)"));
        return pieces;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    void skipSpaces()
    {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t'))
            ++m_pos;
    }
    [[noreturn]] static void fail(const QString &message) { throw L10nSyntaxError{message}; }

    std::vector<L10nPiece> readPieces(bool insidePlural)
    {
        std::vector<L10nPiece> pieces;
        for (;;) {
            skipSpaces();
            if (atEnd())
                return pieces;
            const QChar c = peek();
            if (c == u'"') {
                pieces.push_back(readQuoted());
            } else if (c == u'{') {
                L10nPiece piece;
                piece.kind = L10nPiece::Kind::Parameter;
                piece.parameter = readParameter();
                pieces.push_back(std::move(piece));
            } else if (c == u'[') {
                if (insidePlural)
                    fail(QStringLiteral("a plural choice cannot hold another plural choice"));
                pieces.push_back(readPlural());
            } else if (insidePlural && (c == u'/' || c == u']')) {
                return pieces;
            } else {
                fail(
                    QStringLiteral("unexpected '%1' in the text (fixed pieces are quoted)").arg(c));
            }
        }
    }

    L10nPiece readQuoted()
    {
        ++m_pos; // opening quote
        L10nPiece piece;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("a quoted piece is not closed"));
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                piece.text.append(c);
                continue;
            }
            if (atEnd())
                fail(QStringLiteral("a quoted piece is not closed"));
            const QChar escaped = m_text[m_pos++];
            if (escaped == u'"' || escaped == u'\\')
                piece.text.append(escaped);
            else if (escaped == u'n')
                piece.text.append(u'\n');
            else
                fail(QStringLiteral("unknown escape \\%1 (only \\\", \\n and \\\\ exist)")
                         .arg(escaped));
        }
        return piece;
    }

    int readParameter()
    {
        const qsizetype start = m_pos;
        const qsizetype close = m_text.indexOf(u'}', start);
        if (close < 0)
            fail(QStringLiteral("a parameter is not closed with '}'"));
        const QStringView inner = m_text.mid(start + 1, close - start - 1);
        bool ok = false;
        const int number = inner.toInt(&ok);
        if (!ok || number < 1 || inner.startsWith(u'+') || inner.startsWith(u'0')) {
            if (inner.contains(u'='))
                fail(QStringLiteral("{%1}: write the parameter as {n} and note its fixed value "
                                    "in a comment")
                         .arg(inner));
            fail(QStringLiteral("{%1} is not a parameter: write {1}, {2} ...").arg(inner));
        }
        m_pos = close + 1;
        return number;
    }

    L10nPiece readPlural()
    {
        ++m_pos; // '['
        L10nPiece plural;
        plural.kind = L10nPiece::Kind::Plural;
        skipSpaces();
        if (peek() != u'{')
            fail(QStringLiteral("a plural choice begins with its count, as in [{1}: one ...]"));
        plural.parameter = readParameter();
        skipSpaces();
        if (peek() != u':')
            fail(QStringLiteral("a plural choice needs ':' after its count"));
        ++m_pos;
        for (;;) {
            skipSpaces();
            static const QRegularExpression word(QStringLiteral("^[a-z]+"));
            const auto match = word.match(m_text.mid(m_pos));
            if (!match.hasMatch())
                fail(QStringLiteral("a plural form begins with its category "
                                    "(zero, one, two, few, many, other)"));
            L10nPluralForm form;
            form.category = match.captured(0);
            static const QStringList categories = {QStringLiteral("zero"), QStringLiteral("one"),
                                                   QStringLiteral("two"),  QStringLiteral("few"),
                                                   QStringLiteral("many"), QStringLiteral("other")};
            if (!categories.contains(form.category))
                fail(QStringLiteral("'%1' is not a plural category "
                                    "(zero, one, two, few, many, other)")
                         .arg(form.category));
            m_pos += match.capturedLength(0);
            form.pieces = readPieces(true);
            if (form.pieces.empty())
                fail(QStringLiteral("plural form '%1' has no text (write \"\" for an empty form)")
                         .arg(form.category));
            plural.forms.push_back(std::move(form));
            if (atEnd())
                fail(QStringLiteral("a plural choice is not closed with ']'"));
            const QChar c = m_text[m_pos++];
            if (c == u']')
                return plural;
            // c == '/': the next form follows
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

std::vector<L10nParameter> l10nReadSignature(QStringView signature)
{
    std::vector<L10nParameter> parameters;
    if (signature.trimmed().isEmpty())
        throw L10nSyntaxError{QStringLiteral("empty parameter list: a fixed text has none")};
    static const QRegularExpression parameterPattern(
        QStringLiteral("^\\s*(int|String)\\s+([a-z][A-Za-z0-9]*)\\s*$"));
    for (const QStringView part : signature.split(u',')) {
        const auto match = parameterPattern.match(part);
        if (!match.hasMatch())
            throw L10nSyntaxError{
                QStringLiteral("parameter '%1' is not 'int name' or 'String name'")
                    .arg(part.trimmed())};
        L10nParameter parameter;
        parameter.type =
            match.captured(1) == u"int" ? L10nParameter::Type::Int : L10nParameter::Type::String;
        parameter.name = match.captured(2);
        for (const L10nParameter &earlier : parameters) {
            if (earlier.name == parameter.name)
                throw L10nSyntaxError{
                    QStringLiteral("two parameters are named '%1'").arg(parameter.name)};
        }
        parameters.push_back(parameter);
    }
    return parameters;
}

} // namespace

QString L10nEntry::signatureText() const
{
    if (!hasSignature)
        return QString();
    QStringList parts;
    for (const L10nParameter &parameter : parameters) {
        parts << (parameter.type == L10nParameter::Type::Int ? QStringLiteral("int ")
                                                             : QStringLiteral("String "))
                     + parameter.name;
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

L10nResourceFile L10nResourceFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        L10nResourceFile result;
        result.m_path = path;
        result.m_language = languageOfPath(path);
        result.m_faults.push_back(
            {path, 0, QString(), QStringLiteral("cannot be read: ") + file.errorString()});
        return result;
    }
    const QByteArray bytes = file.readAll();
    const QString content = QString::fromUtf8(bytes);
    L10nResourceFile result = parse(path, content);
    if (content.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        result.m_faults.push_back({path, 0, QString(), QStringLiteral("is not valid UTF-8")});
    return result;
}

L10nResourceFile L10nResourceFile::parse(const QString &path, const QString &content)
{
    L10nResourceFile result;
    result.m_path = path;
    result.m_language = languageOfPath(path);
    const QStringList lines = content.split(u'\n');
    result.m_lineCount = int(lines.size());
    if (result.m_lineCount > 0 && lines.last().isEmpty())
        --result.m_lineCount;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        result.parseLine(line, i + 1);
    }
    return result;
}

QString L10nResourceFile::languageOfPath(const QString &path)
{
    static const QRegularExpression namePattern(QStringLiteral("^app_([a-z]{2})\\.l10n$"));
    const auto match = namePattern.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1) : QString();
}

const L10nEntry *L10nResourceFile::find(const QString &key) const
{
    for (const L10nEntry &entry : m_entries) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void L10nResourceFile::parseLine(const QString &line, int lineNumber)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return;
    static const QRegularExpression keyPattern(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\(([^)]*)\\))?\\s*=\\s*(.*)$"));
    const auto match = keyPattern.match(line);
    if (!match.hasMatch()) {
        static const QRegularExpression leadingWord(QStringLiteral("^\\s*([A-Za-z0-9_]+)"));
        const auto word = leadingWord.match(line);
        m_faults.push_back({m_path, lineNumber, word.hasMatch() ? word.captured(1) : QString(),
                            QStringLiteral("not an entry: write key = TEXT or "
                                           "key(int name, String name) = TEXT")});
        return;
    }
    L10nEntry entry;
    entry.key = match.captured(1);
    entry.line = lineNumber;
    static const QRegularExpression lowerCamel(QStringLiteral("^[a-z][A-Za-z0-9_]*$"));
    try {
        if (!lowerCamel.match(entry.key).hasMatch())
            throw L10nSyntaxError{QStringLiteral("a key is lower camel case "
                                                 "(letters, digits, underscores)")};
        if (match.capturedLength(2) > 0 || line.indexOf(u'(') == entry.key.size()) {
            entry.hasSignature = true;
            entry.parameters = l10nReadSignature(match.capturedView(2));
        }
        entry.source = match.captured(3).trimmed();
        entry.pieces = L10nTextReader(match.capturedView(3)).readText();
    } catch (const L10nSyntaxError &error) {
        m_faults.push_back({m_path, lineNumber, entry.key, error.message});
        return;
    }
    m_entries.push_back(std::move(entry));
}
