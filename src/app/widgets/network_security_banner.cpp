#include "widgets/network_security_banner.h"

#include <QVBoxLayout>

NetworkSecurityBanner::NetworkSecurityBanner(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!m_child) {
        // Without a navigator there is nothing to wrap: an empty box of size 0 x 0.
        m_child = new QWidget(this);
        m_child->setFixedSize(0, 0);
    }
    layout->addWidget(m_child);
}
