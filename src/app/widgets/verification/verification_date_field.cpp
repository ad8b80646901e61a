/*
 * Shows an optional date as text and turns clicks and keys into pickRequested; it opens no picker
 * itself, so the owner answers the signal and hands the result back through setDate().
 */
#include "widgets/verification/verification_date_field.h"

#include "widgets/kit/material_icons.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>

VerificationDateField::VerificationDateField(QWidget *parent)
    : QLineEdit(parent)
{
    // Read-only stops typing, while the field can still take focus and keys.
    setReadOnly(true);
    m_calendar = addAction(
        MaterialIcons::icon(QStringLiteral("calendar_today"), QColor::fromRgb(0xFF4A90D9), 20),
        QLineEdit::TrailingPosition);
    connect(m_calendar, &QAction::triggered, this, [this] {
        if (m_editable)
            Q_EMIT pickRequested();
    });
}

void VerificationDateField::setDate(std::optional<QDate> date)
{
    m_date = date;
    // 5 March 1990 reads "05.03.1990"; no date empties the field.
    setText(date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

void VerificationDateField::setEditable(bool editable)
{
    m_editable = editable;
    m_calendar->setVisible(editable);
    setEnabled(editable);
}

void VerificationDateField::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_editable && event->button() == Qt::LeftButton)
        Q_EMIT pickRequested();
}

void VerificationDateField::keyPressEvent(QKeyEvent *event)
{
    if (m_editable
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        Q_EMIT pickRequested();
        // The key ends here, so Return does not also reach QLineEdit and set off returnPressed.
        return;
    }
    QLineEdit::keyPressEvent(event);
}
