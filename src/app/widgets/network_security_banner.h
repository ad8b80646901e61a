#pragma once

#include <QWidget>

// Wraps the whole navigator; shows a warning strip above it when the network looks unsafe.
class NetworkSecurityBanner : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkSecurityBanner(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
};
