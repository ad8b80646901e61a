#pragma once

#include "widgets/kit/file_viewing.h"

#include <QStringList>

#include <optional>

// Stands in for the viewer of saved files (FileViewing) while it lives and records each file
// it was asked to show as "path as filename", or fails each time with `failWith`.
class FakeFileViewing : public FileViewing
{
public:
    FakeFileViewing();
    ~FakeFileViewing() override;

    QCoro::Task<> viewFile(QWidget *context, QString file, QString filename) override;

    QStringList opened;
    // Set: every view throws this text, as a viewer that could not show the file.
    std::optional<QString> failWith;
};
