#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class ProgressRing;

// The bar the live chat shows while an outgoing call rings at the other end: a small spinner,
// "calling" above the callee's name, and a button to give up.
class CallingOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit CallingOverlay(QString peerName, QWidget *parent = nullptr);

    void setPeerName(const QString &peerName);
    void retranslate();

    QLabel *callingLabel() const { return m_calling; }
    QLabel *nameLabel() const { return m_name; }
    QToolButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProgressRing *m_spinner = nullptr;
    QLabel *m_calling = nullptr;
    QLabel *m_name = nullptr;
    QToolButton *m_cancel = nullptr;
};
