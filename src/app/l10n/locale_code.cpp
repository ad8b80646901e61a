#include "l10n/locale_code.h"

#include <QHash>

namespace {

// The deprecated language subtags of the IANA language subtag registry with their preferred
// values. Of these only "mo" leads to a language the catalogue has (Romanian).
const QHash<QStringView, QStringView> &localeCodeDeprecatedLanguages()
{
    static const QHash<QStringView, QStringView> map = {
        {u"in", u"id"},   {u"iw", u"he"},   {u"ji", u"yi"},   {u"jw", u"jv"},   {u"mo", u"ro"},
        {u"aam", u"aas"}, {u"adp", u"dz"},  {u"aue", u"ktz"}, {u"ayx", u"nun"}, {u"bgm", u"bcg"},
        {u"bjd", u"drl"}, {u"ccq", u"rki"}, {u"cjr", u"mom"}, {u"cka", u"cmr"}, {u"cmk", u"xch"},
        {u"coy", u"pij"}, {u"cqu", u"quh"}, {u"drh", u"khk"}, {u"drw", u"prs"}, {u"gav", u"dev"},
        {u"gfx", u"vaj"}, {u"ggn", u"gvr"}, {u"gti", u"nyc"}, {u"guv", u"duz"}, {u"hrr", u"jal"},
        {u"ibi", u"opa"}, {u"ilw", u"gal"}, {u"jeg", u"oyb"}, {u"kgc", u"tdf"}, {u"kgh", u"kml"},
        {u"koj", u"kwv"}, {u"krm", u"bmf"}, {u"ktr", u"dtp"}, {u"kvs", u"gdj"}, {u"kwq", u"yam"},
        {u"kxe", u"tvd"}, {u"kzj", u"dtp"}, {u"kzt", u"dtp"}, {u"lii", u"raq"}, {u"lmm", u"rmx"},
        {u"meg", u"cir"}, {u"mst", u"mry"}, {u"mwj", u"vaj"}, {u"myt", u"mry"}, {u"nad", u"xny"},
        {u"ncp", u"kdz"}, {u"nnx", u"ngv"}, {u"nts", u"pij"}, {u"oun", u"vaj"}, {u"pcr", u"adx"},
        {u"pmc", u"huw"}, {u"pmu", u"phr"}, {u"ppa", u"bfy"}, {u"ppr", u"lcq"}, {u"pry", u"prt"},
        {u"puz", u"pub"}, {u"sca", u"hle"}, {u"skk", u"oyb"}, {u"tdu", u"dtp"}, {u"thc", u"tpo"},
        {u"thx", u"oyb"}, {u"tie", u"ras"}, {u"tkk", u"twm"}, {u"tlw", u"weo"}, {u"tmp", u"tyj"},
        {u"tne", u"kak"}, {u"tnf", u"prs"}, {u"tsf", u"taj"}, {u"uok", u"ema"}, {u"xba", u"cax"},
        {u"xia", u"acn"}, {u"xkh", u"waw"}, {u"xsj", u"suj"}, {u"ybd", u"rki"}, {u"yma", u"lrr"},
        {u"ymt", u"mtm"}, {u"yos", u"zom"}, {u"yuu", u"yug"},
    };
    return map;
}

qsizetype localeCodeLanguageEnd(QStringView locale)
{
    for (qsizetype i = 0; i < locale.size(); ++i) {
        if (locale[i] == u'_' || locale[i] == u'-')
            return i;
    }
    return locale.size();
}

} // namespace

QString LocaleCode::languageOf(QStringView locale)
{
    const QStringView language = locale.left(localeCodeLanguageEnd(locale));
    return localeCodeDeprecatedLanguages().value(language, language).toString();
}

QString LocaleCode::displayName(QStringView locale)
{
    const qsizetype end = localeCodeLanguageEnd(locale);
    QString name = languageOf(locale);
    if (end < locale.size()) {
        QString rest = locale.mid(end + 1).toString();
        rest.replace(u'-', u'_');
        name += u'_';
        name += rest;
    }
    return name;
}

QString LocaleCode::unsupportedLocaleMessage(QStringView locale)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"")
           + displayName(locale)
           + QStringLiteral("\". This is most likely a fault of the catalogue generator; please "
                            "report it with a reproducible sample app and the generator "
                            "configuration that was used.");
}
