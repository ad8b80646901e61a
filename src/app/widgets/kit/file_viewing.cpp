#include "widgets/kit/file_viewing.h"

#include <stdexcept>

namespace {

FileViewing::Opener &fileViewingOpener()
{
    static FileViewing::Opener opener;
    return opener;
}

} // namespace

QCoro::Task<> FileViewing::open(QWidget *context, QString file, QString filename)
{
    const Opener opener = fileViewingOpener();
    if (!opener)
        throw std::runtime_error("no file viewer installed");
    co_await opener(context, file, filename);
}

void FileViewing::setOpener(Opener opener)
{
    fileViewingOpener() = std::move(opener);
}
