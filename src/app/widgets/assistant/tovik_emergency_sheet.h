#pragma once

#include "widgets/kit/app_dialog.h"

#include <QPointF>

class QLabel;
class QPushButton;
class TovikSheetAction;

// The assistant's emergency sheet: the office hours and the field hours, a note on calls
// outside them, and two actions, a call and a text message to the association, each showing
// the number. It is a bottom sheet on the brand's dark blue; a tap beside it, dragging it down,
// its close button and either action close it. Both actions are always there: on a desktop
// without a telephone or text-message program the number is still there to dial by hand, and
// the sheet is laid out once, complete. The opener reads chosenAction() once it has finished.
class TovikEmergencySheet : public AppDialog
{
    Q_OBJECT
public:
    enum class Action { None, Call, Sms };

    static constexpr const char *officeHours = "10:00 – 12:00";
    static constexpr const char *fieldHours = "14:00 – 17:00";

    // `displayNumber` is the phone number in its spaced form.
    explicit TovikEmergencySheet(QString displayNumber, QWidget *parent = nullptr);

    Action chosenAction() const { return m_action; }

    TovikSheetAction *callAction() const { return m_call; }
    TovikSheetAction *smsAction() const { return m_sms; }
    QPushButton *closeButton() const { return m_close; }

    void retranslate() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void choose(Action action);

    QString m_displayNumber;
    Action m_action = Action::None;
    QLabel *m_intro = nullptr;
    QLabel *m_office = nullptr;
    QLabel *m_field = nullptr;
    QLabel *m_note = nullptr;
    TovikSheetAction *m_call = nullptr;
    TovikSheetAction *m_sms = nullptr;
    QPushButton *m_close = nullptr;
    bool m_dragging = false;
    QPointF m_dragStart;
};
