#pragma once

#include <QString>

#include <vector>

// One entry of a catalogue resource file, as read: the key, its signature and its text.
// A text is a list of pieces: fixed text, a parameter by position, or a plural choice whose
// forms are lists of pieces themselves (fixed text and parameters only).

struct L10nParameter
{
    enum class Type { Int, String };
    Type type = Type::Int;
    QString name;

    bool operator==(const L10nParameter &) const = default;
};

struct L10nPluralForm;

struct L10nPiece
{
    enum class Kind { Text, Parameter, Plural };
    Kind kind = Kind::Text;
    QString text;                      // Kind::Text
    int parameter = 0;                 // Kind::Parameter, and the count of Kind::Plural (1-based)
    std::vector<L10nPluralForm> forms; // Kind::Plural
};

struct L10nPluralForm
{
    QString category; // "zero", "one", "two", "few", "many" or "other"
    std::vector<L10nPiece> pieces;
};

struct L10nEntry
{
    QString key;
    bool hasSignature = false; // false for a fixed text
    std::vector<L10nParameter> parameters;
    std::vector<L10nPiece> pieces;
    QString source; // the text as written after "="
    int line = 0;

    QString signatureText() const;
};
