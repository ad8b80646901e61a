#pragma once

#include <QAbstractButton>

class QLabel;

// One way to get help on the problem help page: a translucent card with an icon, a bold title
// and a short text. A tap (or Space/Enter) reports clicked().
class ProblemHelpChoiceCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ProblemHelpChoiceCard(const QString &iconName, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &body);
    QString title() const;
    QString body() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    bool m_hovered = false;
};
