#pragma once

#include <QStackedWidget>

// The stack of pages over the main window's content.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    void push(QWidget *page);
    // Replaces the top page; the old one is deleted.
    void replaceTop(QWidget *page);
    // Replaces the whole stack with one page.
    void replaceAll(QWidget *page);
    // Removes and deletes the top page; the last page is never popped.
    bool pop();

    QWidget *top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    void stackChanged();
};
