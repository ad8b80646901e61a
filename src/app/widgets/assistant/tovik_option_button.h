#pragma once

#include "widgets/kit/ripple_button.h"

class QLabel;

// One choice of the assistant panel: a full-width row with an icon, the label and a chevron,
// in white on translucent white; the emergency choice stands out in light red. The whole row
// reacts to a tap.
class TovikOptionButton : public RippleButton
{
    Q_OBJECT
public:
    static constexpr QRgb emergencyFill = 0xFFE57373;
    static constexpr qreal emergencyFillOpacity = 0.18;
    static constexpr QRgb emergencyBorder = 0xFFEF9A9A;

    TovikOptionButton(const QString &iconName, bool isEmergency, qreal scale,
                      QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    bool isEmergency() const { return m_isEmergency; }
    QString iconName() const { return m_iconName; }
    void setScale(qreal scale);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyScale();
    void renderIcons();

    QString m_iconName;
    bool m_isEmergency;
    qreal m_scale;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_chevron = nullptr;
};
