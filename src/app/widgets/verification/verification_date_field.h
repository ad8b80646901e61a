#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

// A read-only field that shows a date as "dd.MM.yyyy" and, while editable, carries a calendar
// icon; a click or Space asks for the date picker (pickRequested).
class VerificationDateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit VerificationDateField(QWidget *parent = nullptr);

    void setDate(std::optional<QDate> date);
    std::optional<QDate> date() const { return m_date; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

Q_SIGNALS:
    void pickRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QDate> m_date;
    bool m_editable = true;
    QAction *m_calendar = nullptr;
};
