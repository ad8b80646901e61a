#pragma once

#include <QPushButton>

class ProgressRing;

// The wizard's forward button: white with dark blue letters and a forward arrow after the
// label; while busy a small dark blue spinner takes the arrow's place. Inactive it is drawn
// pale. The step shell's "Weiter" and the intro's start button.
class WizardNextButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr QRgb textColor = 0xFF0D47A1;

    explicit WizardNextButton(QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The arrow is shown (not busy).
    bool showsArrow() const { return !m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect iconRect() const;

    ProgressRing *m_spinner = nullptr;
    bool m_busy = false;
};
