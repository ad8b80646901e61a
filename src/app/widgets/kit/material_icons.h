#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;
class QToolButton;
class QWidget;

// The Material Design icons, drawn from the icon font (Debian fonts-material-design-icons-
// iconfont) by their ligature names ("home", "close", "error_outline", "arrow_back", ...).
class MaterialIcons
{
public:
    // The program's own copy of the icon font goes by this name (as long as the font's own).
    static constexpr const char *family = "Mitglied Icons";

    // Makes the program's copy of the icon font known to Qt; the first icon drawn does it.
    static void ensureLoaded();
    static bool available();

    static QFont font(int pixelSize);
    // Draws one icon into a rectangle; `mirrored` flips it (arrows in right-to-left layouts).
    static void paint(QPainter &painter, const QRectF &rect, const QString &name,
                      const QColor &color, bool mirrored = false);
    static QPixmap pixmap(const QString &name, const QColor &color, int size = 24,
                          qreal devicePixelRatio = 1.0, bool mirrored = false);
    static QIcon icon(const QString &name, const QColor &color, int size = 24,
                      bool mirrored = false);

    // A flat icon button; the tooltip (outside text allowed, escaped) is also its accessible
    // name, so screen readers announce it.
    static QToolButton *toolButton(const QString &name, const QString &tooltip, const QColor &color,
                                   QWidget *parent = nullptr, int size = 24);
    // The back arrow as such a button: it points to where the reading starts, so it turns round
    // in a right-to-left layout and again when the layout changes its direction.
    static QToolButton *backButton(const QColor &color, QWidget *parent = nullptr, int size = 24);
    // Updates the tooltip and accessible name together (for retranslate()).
    static void setToolTip(QWidget *button, const QString &tooltip);
};
