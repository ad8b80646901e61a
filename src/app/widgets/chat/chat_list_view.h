#pragma once

#include <QListView>
#include <QPixmap>

// The live chat's message list on its rounded, slightly translucent panel. The panel lies under
// every row and is painted again on every scroll step; drawn once into an image per size and
// copied, it costs a plain copy instead of an anti-aliased fill of the whole list (which Qt's
// raster engine hands to its worker threads and waits for).
class ChatListView : public QListView
{
    Q_OBJECT
public:
    explicit ChatListView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void paintPanel();

    QPixmap m_panel;
};
