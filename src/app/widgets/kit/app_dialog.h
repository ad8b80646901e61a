#pragma once

#include "widgets/kit/dialog_options.h"
#include "widgets/kit/retranslatable.h"
#include "widgets/kit/theme.h"

#include <QDialog>

class Navigator;
class QBoxLayout;
class QLabel;
class QPushButton;

// Base of the app's dialogs. They live inside the main window, above the pages, and are shown
// with Navigator::showDialog(); open() semantics, never exec(). The Navigator deletes a dialog
// after it has emitted finished(); read its results in a slot on finished() or accepted(), or
// `co_await qCoro(dialog, &QDialog::finished)` in a coroutine that checks StillShown after.
// The dialog keeps 24 px contents margins around its layout (give the layout zero margins);
// a dialog with an AppBar header sets its contents margins to zero.
class AppDialog : public QDialog, public Retranslatable
{
    Q_OBJECT
public:
    explicit AppDialog(QWidget *parent = nullptr);

    void retranslate() override {}

    Navigator *navigator() const;

    // Set by the Navigator: decides which corners are rounded.
    void setPlacement(DialogPlacement placement, bool edgeToEdge);
    DialogPlacement placement() const { return m_placement; }
    // The rounding of its corners; a header along its top edge (AppBar) follows it.
    qreal cornerRadius() const { return m_edgeToEdge ? 0.0 : 28.0; }

protected:
    void paintEvent(QPaintEvent *event) override;

    // The heading of a small dialog, appended to its column: a word-wrapped title in the
    // dialogs' title font, after a 24 px icon in the given colour when one is named.
    QLabel *addTitle(QBoxLayout *column, const QString &iconName = QString(),
                     const QColor &iconColor = QColor());

    // The closing row of a small dialog, appended to its column: at the end a text button that
    // rejects, then the dialog's action in the given role, which the caller connects.
    struct ButtonRow
    {
        QPushButton *cancel = nullptr;
        QPushButton *action = nullptr;
    };
    ButtonRow addButtonRow(QBoxLayout *column, Theme::ButtonRole actionRole);

private:
    DialogPlacement m_placement = DialogPlacement::Center;
    bool m_edgeToEdge = false;
};
