#include "l10n/qt_translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

struct QtTranslationState
{
    QString requested;
    QString loaded;
    std::unique_ptr<QTranslator> translator;
};

QtTranslationState &qtTranslationState()
{
    static QtTranslationState state;
    return state;
}

} // namespace

bool QtTranslation::load(const QString &code)
{
    QtTranslationState &state = qtTranslationState();
    const QString language = code.toLower();
    if (language == state.requested)
        return !state.loaded.isEmpty();
    state.requested = language;
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.loaded.clear();
    }
    // The exact file only: QTranslator::load would also try shorter names.
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                         + QStringLiteral("/qtbase_") + language + QStringLiteral(".qm");
    if (language.isEmpty() || !QFileInfo::exists(file))
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file))
        return false;
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.loaded = language;
    return true;
}

QString QtTranslation::loadedCode()
{
    return qtTranslationState().loaded;
}
