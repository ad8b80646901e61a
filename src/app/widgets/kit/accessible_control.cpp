#include "widgets/kit/accessible_control.h"

#include "widgets/kit/rounded_panel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QSet>
#include <QVariant>

namespace {

constexpr const char *kKindProperty = "kalvoroAccessibleKind";
constexpr const char *kChosenProperty = "kalvoroAccessibleChosen";

QAccessible::Role accessibleControlRole(AccessibleControl::Kind kind)
{
    switch (kind) {
    case AccessibleControl::Kind::RadioButton:
        return QAccessible::RadioButton;
    case AccessibleControl::Kind::PageTab:
        return QAccessible::PageTab;
    case AccessibleControl::Kind::Button:
        break;
    }
    return QAccessible::Button;
}

class ControlAccessible : public QAccessibleWidget
{
public:
    ControlAccessible(QWidget *control, AccessibleControl::Kind kind)
        : QAccessibleWidget(control, accessibleControlRole(kind))
        , m_kind(kind)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!canClick())
            state.disabled = true;
        const bool chosen = isChosen();
        if (m_kind == AccessibleControl::Kind::PageTab) {
            state.selectable = true;
            state.selected = chosen;
        } else if (m_kind == AccessibleControl::Kind::RadioButton) {
            state.checkable = true;
            state.checked = chosen;
        }
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !text.isEmpty())
            return text;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
            text = button->text().remove(QLatin1Char('&'));
        // The icon of a text field (its picker, its decoration) is named after the field.
        if (const auto *field = qobject_cast<const QLineEdit *>(widget()->parentWidget());
            field && text.isEmpty())
            text = field->accessibleName();
        return text;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (m_kind != AccessibleControl::Kind::Button)
            names.append(toggleAction());
        for (const QString &name : QAccessibleWidget::actionNames()) {
            if (!names.contains(name))
                names.append(name);
        }
        return names;
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction() && action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The page's choice follows the click, not the check mark.
        if (!canClick())
            return;
        if (auto *button = qobject_cast<QAbstractButton *>(widget()))
            button->click();
        else if (auto *panel = qobject_cast<RoundedPanel *>(widget()))
            panel->click();
    }

    AccessibleControl::Kind kind() const { return m_kind; }

private:
    bool canClick() const
    {
        if (!widget()->isEnabled())
            return false;
        const auto *panel = qobject_cast<const RoundedPanel *>(widget());
        return !panel || panel->isClickable();
    }

    bool isChosen() const
    {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
            return button->isChecked();
        return widget()->property(kChosenProperty).toBool();
    }

    AccessibleControl::Kind m_kind;
};

// The marked controls, by address. Qt asks the factory about every object that gets focus,
// including objects of libraries built without type information (the web view's render item):
// the factory must not call into an object it does not know to be one of ours.
QSet<const QObject *> &accessibleMarkedControls()
{
    static QSet<const QObject *> controls;
    return controls;
}

QAccessibleInterface *accessibleControlFactory(const QString &className, QObject *object)
{
    if (accessibleMarkedControls().contains(object)) {
        auto *widget = static_cast<QWidget *>(object);
        const QVariant kind = widget->property(kKindProperty);
        if (kind.isValid())
            return new ControlAccessible(widget, AccessibleControl::Kind(kind.toInt()));
    }
    // The buttons Qt puts inside a text field for its actions carry no name of their own.
    if (className == QLatin1String("QLineEditIconButton")) {
        auto *widget = static_cast<QWidget *>(object);
        if (qobject_cast<QLineEdit *>(widget->parentWidget()))
            return new ControlAccessible(widget, AccessibleControl::Kind::Button);
    }
    return nullptr;
}

void accessibleControlMark(QWidget *control, AccessibleControl::Kind kind)
{
    AccessibleControl::install();
    control->setProperty(kKindProperty, int(kind));
    if (!accessibleMarkedControls().contains(control)) {
        accessibleMarkedControls().insert(control);
        QObject::connect(control, &QObject::destroyed,
                         [control] { accessibleMarkedControls().remove(control); });
    }
    // Qt keeps the reading it made of a control, and makes one at the control's first
    // accessibility event (a name or text set before the mark): that one gives way.
    if (QAccessibleInterface *earlier = QAccessible::queryAccessibleInterface(control)) {
        const auto *own = dynamic_cast<ControlAccessible *>(earlier);
        if (!own || own->kind() != kind)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
    }
}

} // namespace

void AccessibleControl::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleControlFactory);
        return true;
    }();
    (void)installed;
}

void AccessibleControl::mark(QAbstractButton *button, Kind kind)
{
    accessibleControlMark(button, kind);
}

void AccessibleControl::mark(RoundedPanel *panel, Kind kind)
{
    accessibleControlMark(panel, kind);
}

bool AccessibleControl::isMarked(const QWidget *control)
{
    return control->property(kKindProperty).isValid();
}

void AccessibleControl::setChosen(QWidget *control, bool chosen)
{
    if (control->property(kChosenProperty).toBool() == chosen)
        return;
    control->setProperty(kChosenProperty, chosen);
    QAccessible::State changed;
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}
