#include "widgets/kit/dialog_overlay.h"

#include "widgets/kit/app_dialog.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The dimming of the pages beneath, black at 54 %.
constexpr QRgb kOverlayScrim = 0x8A000000;
// Windows narrower than this get edge-to-edge sheets and full-screen dialogs.
constexpr int kOverlayCompactWidth = 600;
} // namespace

DialogOverlay::DialogOverlay(QDialog *dialog, DialogOptions options, QWidget *parent)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_options(options)
{
    setObjectName(QStringLiteral("DialogOverlay"));
    setAttribute(Qt::WA_NoMousePropagation);
    dialog->setParent(this, Qt::Widget);
    if (!qobject_cast<AppDialog *>(dialog))
        dialog->setAutoFillBackground(true);
    dialog->installEventFilter(this);
}

QRect DialogOverlay::dialogGeometry() const
{
    if (!m_dialog)
        return {};
    const QRect area = rect();
    const bool compact = area.width() < kOverlayCompactWidth;
    const QSize hint = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
    auto heightFor = [this, &hint](int width) {
        return m_dialog->hasHeightForWidth() ? m_dialog->heightForWidth(width) : hint.height();
    };

    switch (m_options.placement) {
    case DialogPlacement::FullScreen: {
        const int inset = compact ? 0 : 24;
        return area.adjusted(inset, inset, -inset, -inset);
    }
    case DialogPlacement::BottomSheet: {
        const int width = std::min({area.width(), 640, m_dialog->maximumWidth()});
        const int maxHeight = area.height() * 9 / 10;
        const int height =
            std::clamp(heightFor(width), std::min(m_dialog->minimumHeight(), maxHeight),
                       std::min(maxHeight, m_dialog->maximumHeight()));
        return QRect((area.width() - width) / 2, area.height() - height, width, height);
    }
    case DialogPlacement::Center:
        break;
    }
    // A card of at least 280 and at most 560 pixels unless the dialog asks for more, kept
    // 40 pixels from the sides and 24 from top and bottom; narrow windows keep only 16 at the
    // sides so a dialog's buttons and texts are not cut.
    const int sideInset = area.width() >= 560 + 2 * 40 ? 40 : 16;
    const int availableWidth = std::max(0, area.width() - 2 * sideInset);
    const int availableHeight = std::max(0, area.height() - 2 * 24);
    const int wanted = std::clamp(hint.width(), std::max(280, m_dialog->minimumWidth()),
                                  std::max({560, m_dialog->minimumWidth(), hint.width()}));
    const int width = std::min({wanted, availableWidth, m_dialog->maximumWidth()});
    const int height = std::min({heightFor(width), availableHeight, m_dialog->maximumHeight()});
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

void DialogOverlay::placeDialog()
{
    if (!m_dialog)
        return;
    if (auto *appDialog = qobject_cast<AppDialog *>(m_dialog.data())) {
        const bool edgeToEdge =
            m_options.placement == DialogPlacement::FullScreen && width() < kOverlayCompactWidth;
        appDialog->setPlacement(m_options.placement, edgeToEdge);
    }
    m_dialog->setGeometry(dialogGeometry());
}

void DialogOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kOverlayScrim));
}

void DialogOverlay::resizeEvent(QResizeEvent *)
{
    placeDialog();
}

void DialogOverlay::mousePressEvent(QMouseEvent *event)
{
    m_pressedBeside = m_dialog && !m_dialog->geometry().contains(event->position().toPoint());
    event->accept();
}

void DialogOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const bool beside = m_dialog && !m_dialog->geometry().contains(event->position().toPoint());
    const bool close = m_pressedBeside && beside && m_options.dismissible;
    m_pressedBeside = false;
    event->accept();
    if (close)
        m_dialog->reject();
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            placeDialog();
            break;
        case QEvent::KeyPress:
            // A dialog that a click beside it does not close ignores Escape too.
            if (!m_options.dismissible
                && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DialogOverlay::focusNextPrevChild(bool next)
{
    if (!m_dialog)
        return false;
    // The dialog's focusable widgets in tab order; wrap around at either end.
    QList<QWidget *> chain;
    for (QWidget *w = m_dialog->nextInFocusChain(); w && w != m_dialog; w = w->nextInFocusChain()) {
        // The focus chain runs through the whole window: the cheap test first.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && m_dialog->isAncestorOf(w)
            && w->isVisibleTo(m_dialog))
            chain.append(w);
    }
    if (chain.isEmpty())
        return true;
    const int current = chain.indexOf(focusWidget());
    int target = 0;
    if (current < 0)
        target = next ? 0 : int(chain.size()) - 1;
    else
        target = (current + (next ? 1 : int(chain.size()) - 1)) % int(chain.size());
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
