#pragma once

#include "widgets/kit/app_dialog.h"

class QPushButton;

// The live chat's attachment options, a sheet along the bottom of the window: one entry,
// "Dokumente", which accepts the sheet (the chat then opens the file picker).
class ChatAttachmentSheet : public AppDialog
{
    Q_OBJECT
public:
    explicit ChatAttachmentSheet(QWidget *parent = nullptr);

    QPushButton *documentsEntry() const { return m_documents; }
    void retranslate() override;

private:
    QPushButton *m_documents = nullptr;
};
