#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;

// The card over the tab while the benefits notice uploads: a ring and "uploading"; the member
// cannot dismiss it, the upload closes it.
class VerificationUploadCard : public AppDialog
{
    Q_OBJECT
public:
    explicit VerificationUploadCard(QWidget *parent = nullptr);

    void retranslate() override;

private:
    QLabel *m_text = nullptr;
};
