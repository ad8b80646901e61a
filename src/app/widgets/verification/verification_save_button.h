#pragma once

#include <QBoxLayout>
#include <QPushButton>

class ProgressRing;

// The button every editable stage form ends with: full width, accent blue, a save icon; while
// a save runs a small white ring takes the icon's place and the button is disabled.
class VerificationSaveButton : public QPushButton
{
    Q_OBJECT
public:
    explicit VerificationSaveButton(QWidget *parent = nullptr);

    // The save row a stage form ends with: added to the form's column, a click reported as the
    // form's `saveRequested`.
    template <typename Form>
    static VerificationSaveButton *appendTo(Form *form, QBoxLayout *column,
                                            void (Form::*saveRequested)())
    {
        auto *button = new VerificationSaveButton(form);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, form, saveRequested);
        return button;
    }

    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }
    void retranslate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_saving = false;
    ProgressRing *m_ring = nullptr;
};
