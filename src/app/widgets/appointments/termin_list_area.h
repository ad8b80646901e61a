#pragma once

#include <QScrollArea>

// Stand-in until the app's shared pull-to-reload area arrives: a scroll area that asks for a
// reload when the wheel keeps scrolling past the top, or on F5.
class TerminListArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit TerminListArea(QWidget *parent = nullptr);

Q_SIGNALS:
    void reloadRequested();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_pastTop = 0;
};
