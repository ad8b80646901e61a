#pragma once

#include <QWidget>

class QLabel;

// What a ticket tab shows when it has nothing to list: a large grey pictogram, a title and a
// grey line below it, centred.
class TicketEmptyFace : public QWidget
{
    Q_OBJECT
public:
    explicit TicketEmptyFace(const QString &iconName, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &text);

private:
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
};
