#pragma once

#include <QWidget>

class QLabel;

// The association's brand block: its name, the three-word slogan and the support line,
// centred one below the other in fixed texts (the same in every language). White and light
// colours: the hosting page gives it a dark background.
class KalvoroHeader : public QWidget
{
    Q_OBJECT
public:
    explicit KalvoroHeader(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateSlogan();

    QLabel *m_slogan = nullptr;
};
