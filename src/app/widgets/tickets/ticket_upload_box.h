#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;

// The box that holds a ticket's details page while a file uploads: a spinner and
// "Hochladen...". It has no cancel and a click beside it does not close it; the page closes it
// when the upload ends.
class TicketUploadBox : public AppDialog
{
    Q_OBJECT
public:
    explicit TicketUploadBox(QWidget *parent = nullptr);

    QString text() const;
    void retranslate() override;

private:
    QLabel *m_text = nullptr;
};
