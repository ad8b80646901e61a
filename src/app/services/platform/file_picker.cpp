#include "services/platform/file_picker.h"

#include "services/platform/platform_registry.h"
#include "utils/exception_text.h"

#include <QFileInfo>

#include <exception>
#include <memory>
#include <utility>

QCoro::Task<FilePicker::Picked> FilePicker::pick(Request request)
{
    const std::shared_ptr<FilePicker> picker = PlatformRegistry::instance().find<FilePicker>();
    if (!picker)
        co_return Picked{{}, QString::fromUtf8(FacilityMissingError(kindName).what())};
    std::exception_ptr error;
    try {
        QStringList files = co_await picker->pickFiles(std::move(request));
        co_return Picked{std::move(files), std::nullopt};
    } catch (...) {
        error = std::current_exception();
    }
    co_return Picked{{}, exceptionText(error)};
}

bool FilePicker::hasAllowedExtension(const QString &path, const QStringList &extensions)
{
    if (extensions.isEmpty())
        return true;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1);
    for (const QString &allowed : extensions) {
        if (extension.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
