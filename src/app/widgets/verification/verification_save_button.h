#pragma once

#include <QPushButton>

class ProgressRing;

// The button every editable stage form ends with: full width, accent blue, a save icon; while
// a save runs a small white ring takes the icon's place and the button is disabled.
class VerificationSaveButton : public QPushButton
{
    Q_OBJECT
public:
    explicit VerificationSaveButton(QWidget *parent = nullptr);

    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }
    void retranslate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_saving = false;
    ProgressRing *m_ring = nullptr;
};
