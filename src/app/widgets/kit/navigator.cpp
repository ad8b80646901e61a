#include "widgets/kit/navigator.h"

#include "widgets/kit/dialog_overlay.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

QWidget *Navigator::Route::layer() const
{
    return overlay ? static_cast<QWidget *>(overlay) : content.data();
}

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
    m_snackbar = new Snackbar(this);
}

Navigator::~Navigator()
{
    // The routes are deleted as children after this body; they must not reach back into a
    // half-destroyed navigator through their destroyed() connections.
    for (const Route &route : std::as_const(m_routes)) {
        if (route.content)
            disconnect(route.content, nullptr, this, nullptr);
    }
    // The top routes go first: a page below (the dashboard) may end a call as it goes, and the
    // call pages above must not hear of it while the window is half torn down.
    const QList<Route> routes = std::exchange(m_routes, {});
    for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
        if (it->content)
            StillShown::markClosed(it->content);
        delete it->layer();
    }
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    return widget ? widget->window()->findChild<Navigator *>() : nullptr;
}

void Navigator::push(QWidget *page)
{
    Q_ASSERT(page);
    ++m_batch;
    rememberFocus();
    page->setParent(this, Qt::Widget);
    page->setAutoFillBackground(true);
    addRoute(Route{page, nullptr, {}});
    --m_batch;
    changed();
}

void Navigator::replaceTop(QWidget *page)
{
    ++m_batch;
    if (!m_routes.isEmpty())
        closeTop();
    push(page);
    --m_batch;
    changed();
}

void Navigator::replaceAll(QWidget *page)
{
    ++m_batch;
    while (!m_routes.isEmpty())
        closeTop();
    push(page);
    --m_batch;
    changed();
}

bool Navigator::pop()
{
    if (m_routes.isEmpty())
        return false;
    if (!m_routes.last().overlay && m_routes.size() == 1)
        return false;
    ++m_batch;
    closeTop();
    --m_batch;
    changed();
    return true;
}

bool Navigator::remove(QWidget *route)
{
    const int index = indexOf(route);
    if (index < 0)
        return false;
    ++m_batch;
    if (m_routes.at(index).overlay)
        closeDialog(static_cast<QDialog *>(route));
    else
        removeRoute(index);
    --m_batch;
    changed();
    return true;
}

bool Navigator::maybePop()
{
    if (m_routes.isEmpty())
        return false;
    if (auto *page = qobject_cast<Page *>(m_routes.last().content.data())) {
        if (!page->mayPop())
            return false;
    }
    return pop();
}

void Navigator::showDialog(QDialog *dialog, DialogOptions options)
{
    Q_ASSERT(dialog);
    ++m_batch;
    rememberFocus();
    auto *overlay = new DialogOverlay(dialog, options, this);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        const int index = indexOf(dialog);
        if (index >= 0)
            removeRoute(index);
    });
    addRoute(Route{dialog, overlay, {}});
    dialog->open();
    focusTop();
    --m_batch;
    changed();
}

QWidget *Navigator::top() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last().content.data();
}

QList<QWidget *> Navigator::routes() const
{
    QList<QWidget *> result;
    for (const Route &route : m_routes)
        result.append(route.content.data());
    return result;
}

bool Navigator::isDialog(const QWidget *route) const
{
    const int index = indexOf(route);
    return index >= 0 && m_routes.at(index).overlay;
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel) && !m_routes.isEmpty() && !m_routes.last().overlay) {
        event->accept();
        maybePop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::resizeEvent(QResizeEvent *)
{
    for (const Route &route : m_routes) {
        if (QWidget *layer = route.layer())
            layer->setGeometry(rect());
    }
}

int Navigator::indexOf(const QWidget *content) const
{
    for (int i = 0; i < m_routes.size(); ++i) {
        if (m_routes.at(i).content == content)
            return i;
    }
    return -1;
}

void Navigator::addRoute(Route route)
{
    QWidget *content = route.content;
    // A route deleted from outside (delete page) leaves the stack too.
    connect(content, &QObject::destroyed, this, [this, content] {
        const int index = indexOf(content);
        if (index >= 0)
            removeRoute(index);
    });
    m_routes.append(route);
    updateLayers();
}

void Navigator::removeRoute(int index)
{
    Route route = m_routes.takeAt(index);
    if (route.content) {
        disconnect(route.content, nullptr, this, nullptr);
        StillShown::markClosed(route.content);
    }
    if (QWidget *layer = route.layer()) {
        StillShown::markClosed(layer);
        layer->hide();
        layer->deleteLater();
    }
    updateLayers();
    changed();
}

void Navigator::closeDialog(QDialog *dialog)
{
    // Rejecting lets whoever waits for the dialog hear that it closed. A dialog that refuses
    // to be rejected is removed all the same: navigation decides here.
    QPointer<QDialog> guard(dialog);
    dialog->reject();
    if (guard && indexOf(guard) >= 0)
        guard->done(QDialog::Rejected);
    if (guard) {
        const int index = indexOf(guard);
        if (index >= 0)
            removeRoute(index);
    }
}

void Navigator::closeTop()
{
    const Route &route = m_routes.last();
    if (route.overlay)
        closeDialog(static_cast<QDialog *>(route.content.data()));
    else
        removeRoute(int(m_routes.size()) - 1);
}

void Navigator::rememberFocus()
{
    if (m_routes.isEmpty())
        return;
    Route &top = m_routes.last();
    QWidget *focus = QApplication::focusWidget();
    if (focus && top.layer() && top.layer()->isAncestorOf(focus))
        top.savedFocus = focus;
}

void Navigator::updateLayers()
{
    int topPage = -1;
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (!m_routes.at(i).overlay) {
            topPage = i;
            break;
        }
    }
    for (int i = 0; i < m_routes.size(); ++i) {
        QWidget *layer = m_routes.at(i).layer();
        if (!layer)
            continue;
        layer->setGeometry(rect());
        layer->setVisible(i >= topPage);
        layer->raise();
    }
    m_snackbar->raise();
    focusTop();
}

void Navigator::focusTop()
{
    if (m_routes.isEmpty())
        return;
    // Keyboard focus moves into the new top route, or back to where it was in a route that is
    // on top again.
    Route &top = m_routes.last();
    QWidget *focus = QApplication::focusWidget();
    QWidget *layer = top.layer();
    if (!layer || (focus && layer->isAncestorOf(focus)))
        return;
    if (top.savedFocus && top.savedFocus->isVisible())
        top.savedFocus->setFocus(Qt::OtherFocusReason);
    else if (top.content)
        top.content->setFocus(Qt::OtherFocusReason);
}

void Navigator::changed()
{
    if (m_batch > 0)
        return;
    Q_EMIT stackChanged();
}
