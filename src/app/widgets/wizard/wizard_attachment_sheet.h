#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class RoundedPanel;

// The panel that slides up from the bottom of stage 3 with where a benefits notice can come
// from: one entry, the documents on this computer. Choosing it accepts the sheet; the page
// then opens the file dialog.
class WizardAttachmentSheet : public AppDialog
{
    Q_OBJECT
public:
    explicit WizardAttachmentSheet(QWidget *parent = nullptr);

    RoundedPanel *documentsEntry() const { return m_entry; }

    void retranslate() override;

private:
    RoundedPanel *m_entry = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};
