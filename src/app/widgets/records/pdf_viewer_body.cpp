#include "widgets/records/pdf_viewer_body.h"

#include "l10n/app_localizations.h"
#include "services/platform/pdf_document.h"
#include "services/platform/pdf_renderer.h"
#include "services/platform/platform_registry.h"
#include "utils/console.h"
#include "widgets/kit/material_icons.h"
#include "widgets/records/pdf_page_view.h"

#include <QLabel>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr qreal kPdfZoomStep = 1.25;

QWidget *pdfBrokenFace(QLabel **text, QWidget *parent)
{
    auto *face = new QWidget(parent);
    auto *column = new QVBoxLayout(face);
    column->addStretch();
    auto *icon = new QLabel(face);
    icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("broken_image"), QColor(255, 255, 255, 138), 64, 2.0));
    icon->setFixedSize(64, 64);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    *text = new QLabel(face);
    (*text)->setAlignment(Qt::AlignHCenter);
    (*text)->setWordWrap(true);
    QPalette palette = (*text)->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 179));
    (*text)->setPalette(palette);
    column->addWidget(*text);
    column->addStretch();
    return face;
}

} // namespace

PdfViewerBody::PdfViewerBody(const QString &file, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QStackedLayout(this);
    std::unique_ptr<PdfDocument> document;
    try {
        document = PlatformRegistry::instance().get<PdfRenderer>()->open(file);
    } catch (const std::exception &error) {
        Console::line("FileViewer", QStringLiteral("PDF renderer unavailable: ")
                                        + QString::fromUtf8(error.what()));
    }
    if (!document) {
        stack->addWidget(pdfBrokenFace(&m_brokenText, this));
    } else {
        m_view = new PdfPageView(std::move(document), this);
        m_view->setAccessibleName(file.section(QLatin1Char('/'), -1));
        stack->addWidget(m_view);
        setFocusProxy(m_view);
        // "+" and "−" with or without Ctrl, wherever the page has the focus.
        const QKeySequence zoomIn[] = {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                       QKeySequence::ZoomIn};
        const QKeySequence zoomOut[] = {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut};
        for (const QKeySequence &keys : zoomIn) {
            auto *shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, this, [this] { zoomBy(kPdfZoomStep); });
        }
        for (const QKeySequence &keys : zoomOut) {
            auto *shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, this, [this] { zoomBy(1.0 / kPdfZoomStep); });
        }
    }
    retranslate();
}

int PdfViewerBody::pageCount() const
{
    return m_view ? m_view->pageCount() : 0;
}

qreal PdfViewerBody::zoom() const
{
    return m_view ? m_view->zoom() : 1.0;
}

void PdfViewerBody::zoomBy(qreal factor)
{
    if (m_view)
        m_view->setZoom(m_view->zoom() * factor);
}

void PdfViewerBody::retranslate()
{
    if (!m_brokenText)
        return;
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        m_brokenText->setText(l10n->openError());
}
