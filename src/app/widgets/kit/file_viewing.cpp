#include "widgets/kit/file_viewing.h"

namespace {

FileViewing::Opener &fileViewingOpener()
{
    static FileViewing::Opener opener;
    return opener;
}

} // namespace

QCoro::Task<ServiceAnswer<void>> FileViewing::open(QWidget *context, QString file, QString filename)
{
    const Opener opener = fileViewingOpener();
    if (!opener)
        co_return ServiceFailure::other(QStringLiteral("no file viewer installed"));
    co_return co_await serviceAnswerOf(opener(context, file, filename));
}

void FileViewing::setOpener(Opener opener)
{
    fileViewingOpener() = std::move(opener);
}
