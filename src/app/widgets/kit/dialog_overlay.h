#pragma once

#include "widgets/kit/dialog_options.h"

#include <QPointer>
#include <QWidget>

class QDialog;

// One open dialog as the Navigator shows it: a dimming layer over everything beneath that
// holds the dialog. A click on the dimmed area closes a dismissible dialog as rejected; Tab
// and Shift+Tab stay inside the dialog so keyboard users do not wander into covered pages.
class DialogOverlay : public QWidget
{
    Q_OBJECT
public:
    DialogOverlay(QDialog *dialog, DialogOptions options, QWidget *parent);

    QDialog *dialog() const { return m_dialog; }
    const DialogOptions &options() const { return m_options; }
    // The dialog's place for the overlay's current size.
    QRect dialogGeometry() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeDialog();

    QPointer<QDialog> m_dialog;
    DialogOptions m_options;
    bool m_pressedBeside = false;
};
