#pragma once

#include "widgets/kit/retranslatable.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedLayout;

// The file viewer's body for a PDF: QtPdf's view on the file, all pages one below the other
// on a grey ground, scrolled by wheel and keyboard. Ctrl with the wheel, "+" and "−" zoom
// (a quarter to eight times). A file that QtPdf cannot read shows a broken-file sign and the
// catalogue's "could not open" text instead.
class PdfViewerBody : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit PdfViewerBody(const QString &file, QWidget *parent = nullptr);

    bool isBroken() const { return m_broken; }
    int pageCount() const;
    QPdfView *view() const { return m_view; }
    qreal zoom() const;

    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 8.0;
    void zoomBy(qreal factor);

    void retranslate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QLabel *m_brokenText = nullptr;
    bool m_broken = false;
};
