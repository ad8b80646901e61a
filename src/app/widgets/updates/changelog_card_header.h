#pragma once

#include <QAbstractButton>

// The always-visible part of a version card: a button that holds its own layout of labels and
// toggles the card open and closed (mouse, Space or Enter).
class ChangelogCardHeader : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ChangelogCardHeader(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
