#pragma once

#include "widgets/kit/ripple_button.h"
#include "widgets/onboarding/language_card_flag.h"
#include "widgets/onboarding/language_card_text.h"

#include <QPainterPath>

#include <memory>

class AppLanguage;

// One card of the language choice: the language's flag, its name in itself (at most two
// lines) and its code in capitals. The card of the current language is marked with a
// stronger fill and a white border. Its width is 0.85 of its height.
//
// The card is one widget that draws its flag, name and code itself: the first page holds 28
// of them, most below the fold, and three child widgets a card were made, polished, laid out
// and shaped whether seen or not. Nothing is laid out until the card is first painted.
class LanguageCard : public RippleButton
{
    Q_OBJECT
public:
    static constexpr qreal aspectRatio = 0.85;
    static constexpr QSize flagSize{48, 36};

    explicit LanguageCard(const AppLanguage &language, QWidget *parent = nullptr);
    ~LanguageCard() override;

    QString code() const { return m_code; }
    QString nativeName() const { return m_nativeName; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    // What the card draws: its name (at most two lines), its code and its flag.
    LanguageCardText *nameLabel() const { return m_name.get(); }
    LanguageCardText *codeLabel() const { return m_codeLabel.get(); }
    LanguageCardFlag *flagLabel() const { return m_flag.get(); }

    // The flag image scaled to cover the box (cut at the sides or top and bottom as needed),
    // with slightly rounded corners.
    static QPixmap flagPixmap(const QString &asset, QSize box, qreal devicePixelRatio);
    // The same as an image; safe on any thread. At the card's flag size and a pixel ratio of 1
    // or 2 it is the image drawn once ahead (preparedFlagPath), otherwise drawFlag's.
    static QImage flagImage(const QString &asset, QSize box, qreal devicePixelRatio);
    // Draws the flag from its SVG file through Qt's image plug-in; safe on any thread.
    static QImage drawFlag(const QString &asset, QSize box, qreal devicePixelRatio);
    // Where a flag of its natural size is drawn to cover box: scaled by the larger of the two
    // factors and centred, the overflow left to flagClip.
    static QRectF flagCover(QSizeF natural, QSize box);
    // The box with slightly rounded corners, which the flag is cut to.
    static QPainterPath flagClip(QSize box);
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
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Look { Plain, Hovered, Current };
    // Where the flag, the name and the code go at the card's size: a column centred
    // vertically inside margins of 6 and 8 px, 6 px between the three.
    struct Places
    {
        QRect flag;
        QRect name;
        QRect code;
    };
    static QRectF backgroundBox(QSizeF size, Look look);
    static int backgroundMargin(qreal devicePixelRatio);
    static QImage background(qreal devicePixelRatio, Look look);
    static void paintBackground(QPainter &painter, QSize size, qreal devicePixelRatio, Look look);
    Places places() const;
    void showFullNameWhenCut();

    QString m_code;
    QString m_nativeName;
    bool m_current = false;
    std::unique_ptr<LanguageCardFlag> m_flag;
    std::unique_ptr<LanguageCardText> m_name;
    std::unique_ptr<LanguageCardText> m_codeLabel;
    // The full name shown as the tooltip while it is cut.
    QString m_toolTipName;
};
