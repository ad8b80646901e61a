#include "screens/records/file_viewer.h"

#include "l10n/app_localizations.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/passive_document.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/records/image_viewer_body.h"
#include "widgets/records/pdf_viewer_body.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QColor kViewerBackground(Qt::black);

QCoro::Task<bool> fileViewerLaunch(QUrl url)
{
    const auto launcher = PlatformRegistry::instance().get<Launcher>();
    const bool launched = co_await launcher->launch(url);
    co_return launched;
}

} // namespace

FileViewer::FileViewer(QString file, QString filename, QWidget *parent)
    : Page(parent)
    , m_file(std::move(file))
    , m_filename(std::move(filename))
    , m_kind(kindOf(m_filename))
{
    setObjectName(QStringLiteral("FileViewer"));
    QPalette dark = palette();
    for (const auto role : {QPalette::Window, QPalette::Base})
        dark.setColor(role, kViewerBackground);
    for (const auto role : {QPalette::WindowText, QPalette::Text})
        dark.setColor(role, Qt::white);
    setPalette(dark);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(m_filename);
    m_bar->setColors(kViewerBackground, Qt::white);
    m_bar->setTitleFont(Theme::font(14.0 / 14.0));
    m_back = m_bar->showBackButton(QString());
    // Fixed German, like the rest of the viewer.
    m_external = m_bar->addAction(QStringLiteral("open_in_new"), QStringLiteral("Extern öffnen"));
    connect(m_external, &QToolButton::clicked, this,
            [this] { detach(openFromBar(), "FileViewer"); });
    column->addWidget(m_bar);

    switch (m_kind) {
    case Kind::Pdf:
        m_pdf = new PdfViewerBody(m_file);
        column->addWidget(m_pdf, 1);
        break;
    case Kind::Image:
        m_image = new ImageViewerBody(m_file);
        m_image->setAccessibleName(m_filename);
        column->addWidget(m_image, 1);
        break;
    case Kind::Other: {
        auto *text = new QLabel(QStringLiteral("Nicht unterstütztes Format"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
        break;
    }
    }
    retranslate();
}

FileViewer::Kind FileViewer::kindOf(const QString &filename)
{
    const QString piece = filename.section(QLatin1Char('.'), -1).toLower();
    if (piece == QLatin1String("pdf"))
        return Kind::Pdf;
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("png"), QStringLiteral("gif"),
                                    QStringLiteral("bmp"), QStringLiteral("webp")};
    return images.contains(piece) ? Kind::Image : Kind::Other;
}

void FileViewer::retranslate()
{
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        MaterialIcons::setToolTip(m_back, l10n->goBack());
}

void FileViewer::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Keys zoom and scroll at once, without a click into the page first.
    if (m_pdf)
        m_pdf->setFocus();
    else if (m_image)
        m_image->setFocus();
}

QCoro::Task<> FileViewer::open(QWidget *context, QString file, QString filename)
{
    const QPointer<QWidget> guard(context);
    if (!guard || StillShown::isClosed(context))
        throw std::runtime_error("the view that asked to open the file is closed");
    if (kindOf(filename) == Kind::Other) {
        co_await openExternally(context, file);
        co_return;
    }
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        throw std::runtime_error("the view that asked to open the file is on no navigator");
    navigator->push(new FileViewer(file, filename));
}

QCoro::Task<bool> FileViewer::openExternally(QWidget *context, QString file)
{
    const QPointer<QWidget> guard(context);
    const QFileInfo info(file);
    const bool passive = info.isFile() && PassiveDocument::isPassive(file);
    // Anything that is not a passive document is only shown in its folder: nothing the app
    // downloaded is ever run.
    const QUrl target =
        QUrl::fromLocalFile(passive ? info.absoluteFilePath() : info.absolutePath());
    if (!passive)
        Console::line("FileViewer", QStringLiteral("not a passive document, showing its folder"));
    const bool launched = co_await fileViewerLaunch(target);
    if (!launched && guard && !StillShown::isClosed(guard)) {
        if (const AppLocalizations *l10n = AppLocalizations::of(guard))
            Snackbar::showError(guard, l10n->openError());
    }
    co_return launched;
}

QCoro::Task<> FileViewer::openFromBar()
{
    // The page stays open; openExternally itself checks that it still shows before it tells
    // the user of a failed launch.
    co_await openExternally(this, m_file);
}
