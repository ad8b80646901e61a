#pragma once

#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QString>

class AppBar;
class ImageViewerBody;
class PdfViewerBody;
class QToolButton;

// A full-screen page on black for a file the app has just saved: a PDF's pages with their
// annotations and form fields, an image zoomable and pannable. The display name alone decides
// which (the file on disk may have been saved under another name); the viewer neither
// downloads nor deletes anything. Its fixed texts stay German in every language.
class FileViewer : public Page
{
    Q_OBJECT
public:
    enum class Kind { Pdf, Image, Other };

    FileViewer(QString file, QString filename, QWidget *parent = nullptr);

    // The last "."-separated piece of the name, lower case ("README" gives "readme", "a."
    // gives ""): "pdf" is a PDF; jpg, jpeg, png, gif, bmp and webp are images.
    static Kind kindOf(const QString &filename);

    // A PDF or an image: pushes the page over whatever shows (an open dialog stays open
    // beneath) and returns at once. Anything else goes to the system (openExternally). Throws
    // when `context` is gone or on no navigator.
    static QCoro::Task<> open(QWidget *context, QString file, QString filename);
    // Hands a passive document (PassiveDocument) to the system's program for it; any other
    // file is only shown in its folder, never opened. A launch that fails shows the red
    // `openError` on the navigator of `context`. False when nothing could be launched.
    static QCoro::Task<bool> openExternally(QWidget *context, QString file);

    QString file() const { return m_file; }
    QString filename() const { return m_filename; }
    Kind kind() const { return m_kind; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *externalButton() const { return m_external; }
    // The body for a PDF or an image; nullptr for the other kind.
    PdfViewerBody *pdfBody() const { return m_pdf; }
    ImageViewerBody *imageBody() const { return m_image; }

    void retranslate() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> openFromBar();

    QString m_file;
    QString m_filename;
    Kind m_kind;
    AppBar *m_bar = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_external = nullptr;
    PdfViewerBody *m_pdf = nullptr;
    ImageViewerBody *m_image = nullptr;
};
