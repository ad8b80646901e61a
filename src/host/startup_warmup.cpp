#include "startup_warmup.h"

#include "services/core/app_settings.h"
#include "widgets/kit/native_names_font.h"
#include "widgets/kit/theme.h"
#include "widgets/onboarding/flag_image_cache.h"
#include "widgets/onboarding/language_card.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QPluginLoader>
#include <QSslConfiguration>

#include <dlfcn.h>

namespace {

// Registers the GObject types that the first Secret Service lookup sets up (the service
// proxy and its D-Bus and task classes), through the library just opened.
void prepareSecretServiceTypes(void *library)
{
    using GetType = unsigned long (*)();
    using ClassRef = void *(*)(unsigned long);
    using ClassUnref = void (*)(void *);
    auto serviceType = reinterpret_cast<GetType>(dlsym(library, "secret_service_get_type"));
    auto taskType = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "g_task_get_type"));
    auto classRef = reinterpret_cast<ClassRef>(dlsym(RTLD_DEFAULT, "g_type_class_ref"));
    auto classUnref = reinterpret_cast<ClassUnref>(dlsym(RTLD_DEFAULT, "g_type_class_unref"));
    if (!serviceType || !taskType || !classRef || !classUnref)
        return;
    classUnref(classRef(serviceType()));
    classUnref(classRef(taskType()));
}

// The connectivity step first asks the system bus whether NetworkManager runs. Opening Qt's
// D-Bus side ahead (its connection thread, the bus's address) leaves the step only its
// question; what the step asks, and when, stays the same.
void prepareConnectivity()
{
    QDBusConnection::systemBus();
    // The step then has Qt load its network-information plug-ins, each one in their folder,
    // whichever backend it asks for. Loaded here first, the step finds them loaded; a plug-in
    // loader leaves its library loaded when it goes.
    for (const QString &path : QCoreApplication::libraryPaths()) {
        const QDir folder(path + QStringLiteral("/networkinformation"));
        for (const QString &file : folder.entryList({QStringLiteral("*.so")}, QDir::Files))
            QPluginLoader(folder.filePath(file)).load();
    }
}

} // namespace

StartupWarmup::StartupWarmup(qreal devicePixelRatio)
    : m_threads{
        std::thread([devicePixelRatio] {
            // The families first: Qt reads fontconfig's configuration for them under its font
            // lock, so a GUI thread that asks meanwhile waits for this read. A family check
            // alone starts by matching the name against fontconfig's aliases outside that
            // lock, and a GUI thread asking then would read the whole configuration again.
            QFontDatabase::families();
            QFontDatabase::hasFamily(QString::fromLatin1(Theme::fontFamily));
            NativeNamesFont::ensureRegistered();
            FlagImageCache::drawAll(LanguageCard::flagSize, devicePixelRatio);
        }),
        std::thread([] {
            // The library qtkeychain opens for the Secret Service. It is never closed: the
            // types it registers with GObject stay registered for the rest of the run.
            if (void *library = dlopen("libsecret-1.so.0", RTLD_LAZY))
                prepareSecretServiceTypes(library);
            prepareConnectivity();
        }),
        std::thread([] {
            AppSettings::instance().pinnedRoots();
            QSslConfiguration::defaultConfiguration();
        }),
    }
{}

StartupWarmup::~StartupWarmup()
{
    for (auto &thread : m_threads)
        thread.join();
}
