#pragma once

#include <QWidget>

class QLabel;
class QVariantAnimation;

// "A staff member is typing": three dots that pulse one after another (each fades in and out
// over 500 ms, 200 ms after its left neighbour) beside an italic line of text.
class AnonymousChatTypingIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit AnonymousChatTypingIndicator(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Dots;

    Dots *m_dots = nullptr;
    QLabel *m_text = nullptr;
};
