#pragma once

#include "widgets/kit/retranslatable.h"

#include <QString>
#include <QWidget>

class PdfPageView;
class QLabel;

// The file viewer's body for a PDF: its pages drawn with their annotations and filled-in form
// fields, one below the other on a grey ground, scrolled by wheel and keyboard. Ctrl with the
// wheel, "+" and "−" zoom (a quarter to eight times). A file the PDF renderer cannot read
// (or no renderer at all) shows a broken-file sign and the catalogue's "could not open" text
// instead.
class PdfViewerBody : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit PdfViewerBody(const QString &file, QWidget *parent = nullptr);

    bool isBroken() const { return m_view == nullptr; }
    int pageCount() const;
    PdfPageView *view() const { return m_view; }
    qreal zoom() const;

    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 8.0;
    void zoomBy(qreal factor);

    void retranslate() override;

private:
    PdfPageView *m_view = nullptr;
    QLabel *m_brokenText = nullptr;
};
