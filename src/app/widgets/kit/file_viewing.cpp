#include "widgets/kit/file_viewing.h"

#include "utils/swappable.h"

QCoro::Task<ServiceAnswer<void>> FileViewing::open(QWidget *context, QString file, QString filename)
{
    FileViewing *viewer = Swappable::find<FileViewing>();
    if (!viewer)
        co_return ServiceFailure::other(QStringLiteral("no file viewer installed"));
    co_return co_await serviceAnswerOf(
        viewer->viewFile(context, std::move(file), std::move(filename)));
}
