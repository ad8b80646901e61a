#include "widgets/records/pdf_viewer_body.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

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
    m_document = new QPdfDocument(this);
    const QPdfDocument::Error error = m_document->load(file);
    m_broken = error != QPdfDocument::Error::None || m_document->pageCount() < 1;
    if (m_broken) {
        stack->addWidget(pdfBrokenFace(&m_brokenText, this));
    } else {
        m_view = new QPdfView(this);
        m_view->setDocument(m_document);
        // Every page in one scrolling column; QPdfView alone shows the first page only.
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->viewport()->installEventFilter(this);
        m_view->setAccessibleName(file.section(QLatin1Char('/'), -1));
        stack->addWidget(m_view);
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
    return m_broken ? 0 : m_document->pageCount();
}

qreal PdfViewerBody::zoom() const
{
    return m_view ? m_view->zoomFactor() : 1.0;
}

void PdfViewerBody::zoomBy(qreal factor)
{
    if (!m_view)
        return;
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(std::clamp(m_view->zoomFactor() * factor, minimumZoom, maximumZoom));
}

bool PdfViewerBody::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y();
            if (steps != 0)
                zoomBy(std::pow(kPdfZoomStep, steps / 120.0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfViewerBody::retranslate()
{
    if (!m_brokenText)
        return;
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        m_brokenText->setText(l10n->openError());
}
