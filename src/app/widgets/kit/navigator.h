#pragma once

#include "widgets/kit/dialog_options.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DialogOverlay;
class QDialog;
class Snackbar;

// The stack of routes over the main window's content: pages and the dialogs opened above
// them, in the order they were opened. A page pushed while a dialog is open lies above that
// dialog (the incoming-call page above the live chat); popping it shows the dialog again.
// Only the routes from the topmost page upwards are visible. The snackbar floats above all.
//
// Pages and dialogs are owned by the navigator once handed over; removed ones are marked
// closed at once (see StillShown) and deleted later.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `widget` (a page, a dialog or anything inside them).
    static Navigator *of(const QWidget *widget);

    // Pushes a page above everything, open dialogs included.
    void push(QWidget *page);
    // Replaces the top route (a page or a dialog, which is rejected) with a page.
    void replaceTop(QWidget *page);
    // Replaces the whole stack with one page; open dialogs are rejected.
    void replaceAll(QWidget *page);
    // Removes the top route: a dialog is rejected, a page is deleted. The last route stays;
    // false when nothing was removed.
    bool pop();
    // Removes one route wherever it lies (a page is deleted, a dialog rejected); the routes
    // above it stay. False when the widget is no route here.
    bool remove(QWidget *route);
    // A back request from the user (an app bar's back arrow, Escape on a page): like pop(), but
    // a Page may refuse (Page::mayPop()) or handle it itself.
    bool maybePop();

    // Opens a dialog above the current routes, non-blocking (QDialog::open()). When it
    // finishes (accept, reject, done, a click beside it) it is removed and deleted later.
    void showDialog(QDialog *dialog, DialogOptions options = {});

    // The top route: a page or a dialog; nullptr when empty.
    QWidget *top() const;
    // The number of routes, pages and open dialogs together.
    int depth() const { return int(m_routes.size()); }
    QList<QWidget *> routes() const;
    bool isDialog(const QWidget *route) const;

    Snackbar *snackbar() const { return m_snackbar; }

Q_SIGNALS:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Escape that no widget of the top page took is a back request; dialogs handle their own.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Route
    {
        QPointer<QWidget> content;
        DialogOverlay *overlay = nullptr; // set for dialogs
        QPointer<QWidget> savedFocus;
        QWidget *layer() const;
    };

    int indexOf(const QWidget *content) const;
    void addRoute(Route route);
    void removeRoute(int index);
    void closeDialog(QDialog *dialog);
    void closeTop();
    void rememberFocus();
    void updateLayers();
    void focusTop();
    void changed();

    QList<Route> m_routes;
    Snackbar *m_snackbar = nullptr;
    // Nesting of public operations; stackChanged is emitted once, when the outermost ends.
    int m_batch = 0;
};
