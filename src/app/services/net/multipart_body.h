#pragma once

#include <QByteArray>

// A finished multipart/form-data body: its content type with the boundary, and the bytes. The
// request client sends it once, like every other body that is not safe to repeat.
struct MultipartBody
{
    QByteArray contentType;
    QByteArray data;
};
