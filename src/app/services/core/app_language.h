#pragma once

#include <QString>

#include <array>

// One of the app's interface languages: its code and its name in that language. The table
// holds them in the order the language choice shows them.
class AppLanguage
{
public:
    static constexpr int count = 28;

    constexpr AppLanguage(const char *code, const char *nativeNameUtf8)
        : m_code(code)
        , m_nativeName(nativeNameUtf8)
    {}

    // Two lower-case letters ("de").
    QString code() const { return QString::fromLatin1(m_code); }
    QString nativeName() const { return QString::fromUtf8(m_nativeName); }
    // The flag image among the app's resources: ":/assets/flags/" + code + ".svg".
    QString flagAsset() const;

    // The 28 languages in the order of the language choice.
    static const std::array<AppLanguage, count> &all();
    // The language of the code, compared without regard to case; nullptr when it is none of
    // the 28.
    static const AppLanguage *find(const QString &code);
    static bool isSupported(const QString &code) { return find(code) != nullptr; }

private:
    const char *m_code;
    const char *m_nativeName;
};
