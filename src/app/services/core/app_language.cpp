#include "services/core/app_language.h"

namespace {

constexpr std::array<AppLanguage, AppLanguage::count> kAppLanguages{{
    {"ar", "العربية"},     {"bg", "Български"}, {"cs", "Čeština"},    {"da", "Dansk"},
    {"de", "Deutsch"},     {"et", "Eesti"},     {"en", "English"},    {"es", "Español"},
    {"fr", "Français"},    {"hr", "Hrvatski"},  {"it", "Italiano"},   {"lv", "Latviešu"},
    {"lt", "Lietuvių"},    {"hu", "Magyar"},    {"nl", "Nederlands"}, {"nb", "Norsk"},
    {"pl", "Polski"},      {"pt", "Português"}, {"ro", "Română"},     {"sk", "Slovenčina"},
    {"sl", "Slovenščina"}, {"sr", "Srpski"},    {"fi", "Suomi"},      {"sv", "Svenska"},
    {"tr", "Türkçe"},      {"el", "Ελληνικά"},  {"ru", "Русский"},    {"uk", "Українська"},
}};

} // namespace

QString AppLanguage::flagAsset() const
{
    return QStringLiteral(":/assets/flags/") + code() + QStringLiteral(".svg");
}

const std::array<AppLanguage, AppLanguage::count> &AppLanguage::all()
{
    return kAppLanguages;
}

const AppLanguage *AppLanguage::find(const QString &code)
{
    if (code.size() != 2)
        return nullptr;
    for (const auto &language : kAppLanguages) {
        if (code.compare(QLatin1String(language.m_code), Qt::CaseInsensitive) == 0)
            return &language;
    }
    return nullptr;
}
