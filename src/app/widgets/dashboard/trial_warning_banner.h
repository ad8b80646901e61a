#pragma once

#include "widgets/kit/retranslatable.h"
#include "widgets/kit/width_band.h"

#include <QColor>
#include <QWidget>

class ElidedLabel;
class Pill;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The full-width strip above the dashboard's section for a not yet verified account: how many
// days are left before the automatic suspension and where to complete the data. Orange to amber
// with an information icon; red to orange with a warning triangle when a week or less is left
// (fewer than 8 days, 0 and negative values included). No button; clicks do nothing.
// Spacings and fonts follow the window's width band.
class TrialWarningBanner : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    // Starts with 30 days: the page shows that until the account status has answered.
    explicit TrialWarningBanner(QWidget *parent = nullptr);

    // Days left before the suspension, as the account status gave them.
    void setDaysRemaining(int days);
    int daysRemaining() const { return m_days; }
    bool isUrgent() const { return m_days < 8; }

    // What it shows (for tests and the gallery).
    QString titleText() const;
    QString descriptionText() const;
    QString pillText() const;
    QString iconName() const;
    QColor startColor() const;
    QColor endColor() const;
    QLabel *titleLabel() const { return m_title; }

    // Spacing and font factors of a width band: 0.6/0.85, 0.8/0.95, 1/1.
    static qreal spacingFactor(WidthBand band);
    static qreal fontFactor(WidthBand band);

    void retranslate() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyBand(WidthBand band);
    void applyState();

    int m_days = 30;
    WidthBand m_band = WidthBand::Wide;
    QHBoxLayout *m_row = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    ElidedLabel *m_description = nullptr;
    Pill *m_pill = nullptr;
};
