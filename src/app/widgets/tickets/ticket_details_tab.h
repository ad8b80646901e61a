#pragma once

#include "services/tickets/ticket.h"
#include "services/tickets/ticket_translation.h"
#include "widgets/kit/retranslatable.h"

#include <QWidget>

#include <optional>

class Pill;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The ticket's own data on its details page: the subject (translated when a translation came
// with the comments), the priority and category chips, the member's first message with the
// switch between translation and original, and when it was created, updated, handled and done.
class TicketDetailsTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit TicketDetailsTab(Ticket ticket, QWidget *parent = nullptr);

    void setTranslation(std::optional<TicketTranslation> translation);
    void setShowOriginal(bool showOriginal);
    bool showOriginal() const { return m_showOriginal; }

    QString subjectText() const;
    // The translate mark beside the subject and its tooltip (the original subject).
    bool showsSubjectMark() const;
    QString subjectMarkToolTip() const;
    QString messageText() const;
    QPushButton *switchButton() const { return m_switch; }
    bool showsSwitch() const;
    bool showsHint() const;
    QString hintText() const;
    QString priorityText() const;
    bool showsCategory() const;
    // "Erstellt: vor 3 Std", … in order.
    QStringList infoLines() const;

    void retranslate() override;

Q_SIGNALS:
    void showOriginalToggled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitSubject();
    void refresh();
    QLabel *addInfoRow(QVBoxLayout *column, const QString &icon);

    Ticket m_ticket;
    std::optional<TicketTranslation> m_translation;
    bool m_showOriginal = false;

    QLabel *m_subject = nullptr;
    QLabel *m_subjectMark = nullptr;
    Pill *m_priority = nullptr;
    Pill *m_category = nullptr;
    QLabel *m_yourMessage = nullptr;
    QPushButton *m_switch = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_created = nullptr;
    QLabel *m_updated = nullptr;
    QLabel *m_handler = nullptr;
    QLabel *m_done = nullptr;
};
