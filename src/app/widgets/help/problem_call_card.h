#pragma once

#include <QAbstractButton>

class QLabel;

// The call card of the problem pages: a telephone icon, the label ("Ruf uns an"), the
// association's number in small spaced letters below it, and an arrow. A tap reports clicked();
// the page dials.
class ProblemCallCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ProblemCallCard(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setNumber(const QString &number);
    QString label() const;
    QString number() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshArrow();

    QLabel *m_label = nullptr;
    QLabel *m_number = nullptr;
    QLabel *m_arrow = nullptr;
};
