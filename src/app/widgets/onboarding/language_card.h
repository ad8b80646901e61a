#pragma once

#include "widgets/kit/ripple_button.h"

class AppLanguage;
class ElidedLabel;
class QLabel;

// One card of the language choice: the language's flag, its name in itself (at most two
// lines) and its code in capitals. The card of the current language is marked with a
// stronger fill and a white border. Its width is 0.85 of its height.
class LanguageCard : public RippleButton
{
    Q_OBJECT
public:
    static constexpr qreal aspectRatio = 0.85;
    static constexpr QSize flagSize{48, 36};

    explicit LanguageCard(const AppLanguage &language, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    QString nativeName() const { return m_nativeName; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    ElidedLabel *nameLabel() const { return m_name; }
    QLabel *codeLabel() const { return m_codeLabel; }
    QLabel *flagLabel() const { return m_flag; }

    // The flag image scaled to cover the box (cut at the sides or top and bottom as needed),
    // with slightly rounded corners.
    static QPixmap flagPixmap(const QString &asset, QSize box, qreal devicePixelRatio);
    // The same as an image; safe on any thread. At the card's flag size and a pixel ratio of 1
    // or 2 it is the image drawn once ahead (preparedFlagPath), otherwise drawFlag's.
    static QImage flagImage(const QString &asset, QSize box, qreal devicePixelRatio);
    // Draws the flag from its SVG file; safe on any thread.
    static QImage drawFlag(const QString &asset, QSize box, qreal devicePixelRatio);
    // Where the image of asset drawn ahead at the card's flag size and a pixel ratio of 1 or 2
    // is kept, as its premultiplied pixels (tools/flag_images writes them), or an empty string
    // for other ratios.
    static QString preparedFlagPath(const QString &asset, qreal devicePixelRatio);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Look { Plain, Hovered, Current };
    static QRectF backgroundBox(QSize size, Look look);
    static QImage background(QSize size, qreal devicePixelRatio, Look look);
    void renderFlag();

    QString m_code;
    QString m_nativeName;
    QString m_flagAsset;
    bool m_current = false;
    QLabel *m_flag = nullptr;
    ElidedLabel *m_name = nullptr;
    QLabel *m_codeLabel = nullptr;
};
