#include "plugins/linux_system_tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>

#include <stdexcept>

LinuxSystemTray::LinuxSystemTray(QObject *parent)
    : QObject(parent)
{
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LinuxSystemTray::release);
}

LinuxSystemTray::~LinuxSystemTray()
{
    if (QCoreApplication::instance()) {
        release();
    } else {
        // Too late to delete widgets once the application object is gone; the process ends.
        (void)m_menu.release();
        m_icon = nullptr;
    }
}

void LinuxSystemTray::release()
{
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
    m_menu.reset();
}

bool LinuxSystemTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QSystemTrayIcon *LinuxSystemTray::ensureIcon()
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, &LinuxSystemTray::onActivated);
        if (m_menu)
            m_icon->setContextMenu(m_menu.get());
    }
    return m_icon;
}

void LinuxSystemTray::setIcon(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        throw std::runtime_error(QStringLiteral("cannot read the tray icon %1: %2")
                                     .arg(path, reader.errorString())
                                     .toStdString());
    }
    QSystemTrayIcon *icon = ensureIcon();
    icon->setIcon(QIcon(QPixmap::fromImage(image)));
    icon->show();
}

void LinuxSystemTray::setToolTip(const QString &text)
{
    ensureIcon()->setToolTip(text);
}

void LinuxSystemTray::setContextMenu(const QList<MenuItem> &items)
{
    auto menu = std::make_unique<QMenu>();
    for (const MenuItem &item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setData(item.key);
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { onMenuItem(key); });
    }
    QSystemTrayIcon *icon = ensureIcon();
    icon->setContextMenu(menu.get());
    m_menu = std::move(menu);
}

void LinuxSystemTray::popUpContextMenu()
{
    // The XEmbed tray opens the menu itself on a right click; a second popup would only move it.
    if (!m_menu || m_menu->isVisible())
        return;
    const QRect iconArea = m_icon ? m_icon->geometry() : QRect();
    m_menu->popup(iconArea.isValid() ? iconArea.center() : QCursor::pos());
}

void LinuxSystemTray::addListener(Listener *listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void LinuxSystemTray::removeListener(Listener *listener)
{
    m_listeners.removeAll(listener);
}

void LinuxSystemTray::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Qt reports presses only (a click, or the context request of the right button).
    const QList<Listener *> listeners = m_listeners;
    for (Listener *listener : listeners) {
        if (!m_listeners.contains(listener))
            continue;
        if (reason == QSystemTrayIcon::Trigger)
            listener->onTrayIconMouseDown();
        else if (reason == QSystemTrayIcon::Context)
            listener->onTrayIconRightMouseDown();
    }
}

void LinuxSystemTray::onMenuItem(const QString &key)
{
    const QList<Listener *> listeners = m_listeners;
    for (Listener *listener : listeners) {
        if (m_listeners.contains(listener))
            listener->onTrayMenuItemClick(key);
    }
}
