#include "widgets/kit/file_viewing.h"

#include "utils/swappable.h"

#include <stdexcept>

QCoro::Task<> FileViewing::open(QWidget *context, QString file, QString filename)
{
    FileViewing *viewer = Swappable::find<FileViewing>();
    if (!viewer)
        throw std::runtime_error("no file viewer installed");
    co_await viewer->viewFile(context, std::move(file), std::move(filename));
}
