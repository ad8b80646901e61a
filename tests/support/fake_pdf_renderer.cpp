#include "support/fake_pdf_renderer.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <stdexcept>

FakePdfDocument::FakePdfDocument(QList<QSizeF> pageSizes)
    : m_pageSizes(std::move(pageSizes))
{}

void FakePdfDocument::render(const QList<PdfTile> &tiles)
{
    pending = tiles;
    ++requests;
}

int FakePdfDocument::deliver(QColor colour)
{
    const QList<PdfTile> tiles = std::exchange(pending, {});
    for (const PdfTile &tile : tiles) {
        QImage image(tile.rect.size(), QImage::Format_RGB32);
        image.fill(colour);
        delivered.append(tile);
        Q_EMIT tileRendered(tile, image);
    }
    return int(tiles.size());
}

std::unique_ptr<PdfDocument> FakePdfRenderer::open(const QString &path)
{
    if (unavailable)
        throw std::runtime_error("PDF renderer not available (tried: nowhere)");
    opened.append(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    if (!bytes.trimmed().endsWith("%%EOF"))
        return nullptr;
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?!s)"));
    int pages = 0;
    for (auto it = pageObject.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++pages;
    if (pages < 1)
        return nullptr;
    auto document = std::make_unique<FakePdfDocument>(QList<QSizeF>(pages, QSizeF(595, 842)));
    lastDocument = document.get();
    return document;
}
