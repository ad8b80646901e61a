#pragma once

#include <QList>
#include <QString>

// The icon in the desktop's system tray (notification area) with its context menu.
class SystemTray
{
public:
    static constexpr const char *kindName = "system tray";

    // An entry of the context menu; a separator has neither key nor label.
    struct MenuItem
    {
        QString key;
        QString label;
        bool separator = false;

        static MenuItem item(QString key, QString label)
        {
            return {std::move(key), std::move(label)};
        }
        static MenuItem separatorItem() { return {{}, {}, true}; }
    };

    // Icon presses and releases, and clicks on menu items by their key.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onTrayIconMouseDown() {}
        virtual void onTrayIconMouseUp() {}
        virtual void onTrayIconRightMouseDown() {}
        virtual void onTrayIconRightMouseUp() {}
        virtual void onTrayMenuItemClick(const QString &key) { (void)key; }
    };

    virtual ~SystemTray() = default;

    // Whether the desktop has a system tray at all.
    virtual bool isAvailable() const = 0;
    // Shows the icon read from an image file; throws when the file cannot be used.
    virtual void setIcon(const QString &path) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setContextMenu(const QList<MenuItem> &items) = 0;
    // Opens the context menu at the icon without bringing the app to the front.
    virtual void popUpContextMenu() = 0;

    virtual void addListener(Listener *listener) = 0;
    virtual void removeListener(Listener *listener) = 0;
};
