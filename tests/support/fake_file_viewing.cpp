#include "support/fake_file_viewing.h"

#include "utils/swappable.h"

#include <stdexcept>

FakeFileViewing::FakeFileViewing()
{
    Swappable::putStandIn<FileViewing>(*this);
}

FakeFileViewing::~FakeFileViewing()
{
    Swappable::endStandIn<FileViewing>(*this);
}

QCoro::Task<> FakeFileViewing::viewFile(QWidget *, QString file, QString filename)
{
    if (failWith)
        throw std::runtime_error(failWith->toStdString());
    opened << file + QStringLiteral(" as ") + filename;
    co_return;
}
