#pragma once

#include "services/tickets/ticket_attachment.h"
#include "widgets/kit/retranslatable.h"

#include <QList>
#include <QWidget>

class LoadStateView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TicketAttachmentRow;
class TicketEmptyFace;

// The attachments tab of a ticket's details page: the count with the upload button over the
// list of files (or a spinner, the error view, or "no documents" with the allowed formats).
class TicketDocumentsTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    enum class Face { Loading, Error, Documents, Empty };

    explicit TicketDocumentsTab(QWidget *parent = nullptr);

    void showLoading();
    void showFailed();
    void setAttachments(const QList<TicketAttachment> &attachments);

    Face face() const;
    QString countText() const;
    QList<TicketAttachmentRow *> rows() const { return m_rows; }
    QPushButton *uploadButton() const { return m_upload; }
    LoadStateView *stateView() const { return m_state; }

    void retranslate() override;

Q_SIGNALS:
    void uploadRequested();
    void openRequested(const TicketAttachment &attachment);
    void retryRequested();

private:
    int m_count = 0;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_upload = nullptr;
    LoadStateView *m_state = nullptr;
    QStackedWidget *m_faces = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<TicketAttachmentRow *> m_rows;
    QList<QWidget *> m_dividers;
    TicketEmptyFace *m_empty = nullptr;
};
