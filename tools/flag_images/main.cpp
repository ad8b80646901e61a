// Draws the language choice's flags from their SVG files at the card's flag size, at pixel
// ratios 1 and 2, into the folder the app's resources take them from, so that the first page
// reads 28 small images instead of drawing them at every start. Run it after a flag changes:
//   QT_QPA_PLATFORM=offscreen build/tools/flag_images/flag_images src/app/resources/flags/prepared
// (a unit test checks that the images kept are the ones the SVG files draw).
#include "flag_drawing.h"
#include "services/core/app_language.h"
#include "widgets/onboarding/language_card.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: flag_images FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "flag_images: cannot make %s\n", argv[1]);
        return 1;
    }
    for (const AppLanguage &language : AppLanguage::all()) {
        for (const qreal ratio : {1.0, 2.0}) {
            // The last two parts of the resource's path: the ratio's folder and the file.
            const QFileInfo resource(LanguageCard::preparedFlagPath(language.flagAsset(), ratio));
            const QString name = resource.dir().dirName() + QLatin1Char('/') + resource.fileName();
            if (!folder.mkpath(resource.dir().dirName())) {
                std::fprintf(stderr, "flag_images: cannot make %s\n", qPrintable(name));
                return 1;
            }
            const QImage image =
                FlagDrawing::draw(language.flagAsset(), LanguageCard::flagSize, ratio);
            // The image's own pixels, premultiplied, line after line without padding.
            QFile file(folder.filePath(name));
            if (image.bytesPerLine() != image.width() * 4 || !file.open(QIODevice::WriteOnly)
                || file.write(reinterpret_cast<const char *>(image.constBits()),
                              image.sizeInBytes())
                       != image.sizeInBytes()) {
                std::fprintf(stderr, "flag_images: cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
