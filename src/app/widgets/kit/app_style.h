#pragma once

#include <QProxyStyle>

// Fusion with the app's own button shapes: push buttons that Theme::styleButton gave a role
// are drawn as Material pills (filled accent, tonal, outlined, text), and icon buttons from
// MaterialIcons::toolButton get a round tint on hover, focus and press instead of Fusion's
// raised panel. The keyboard focus is shown by FocusRing. Everything else is Fusion. Drawing
// instead of style sheets keeps icon and text in the right order in right-to-left layouts.
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr const char *buttonRoleProperty = "kalvoroButtonRole";
    static constexpr const char *iconButtonProperty = "kalvoroIconButton";
    // A vertical scroll bar drawn as a slim translucent handle on the brand background, with
    // no arrows and no groove (BrandScrollArea).
    static constexpr const char *slimScrollBarProperty = "kalvoroSlimScrollBar";

    AppStyle();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    // Scroll bars are drawn in layers, each kept as an image (see app_style.cpp).
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget = nullptr) const override;
    // Plain labels align by the reading direction of the page, not by the first letter of
    // their text: in Arabic a label that opens with a German word stands on the right like the
    // lines around it. A label without right-to-left letters keeps its left-to-right order
    // there (BidiText).
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};
