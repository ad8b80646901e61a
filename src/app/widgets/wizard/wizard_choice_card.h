#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class Pill;
class QLabel;

// One choice of a stage page (membership type, financial situation, payment method,
// membership start, relation, gender): a card on the wizard's gradient with a radio mark, an
// optional coloured icon, a title and an optional text. The chosen card is lighter, with a
// thicker border and a bolder title. A click reports the wish (clicked()); the page decides
// and sets the selection, so a group holds one choice.
//
// A locked card, a choice that cannot be made yet, is dimmed to 55 %, shows a lock in place of
// the radio mark and a badge beside its title, and does not react.
class WizardChoiceCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit WizardChoiceCard(QWidget *parent = nullptr);

    void setIconName(const QString &name, const QColor &color = Qt::white);
    void setTitle(const QString &title);
    QString title() const;
    // A line or two under the title; none when empty.
    void setBody(const QString &body);
    QString body() const;

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    // `badge` stands beside the title while locked ("Bald verfügbar").
    void setLocked(bool locked, const QString &badge = QString());
    bool isLocked() const { return m_locked; }
    QString badgeText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The page decides the selection; a click alone changes nothing.
    void nextCheckState() override {}
    bool event(QEvent *event) override;

private:
    void refresh();

    QLabel *m_mark = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    Pill *m_badge = nullptr;
    QString m_iconName;
    QColor m_iconColor = Qt::white;
    bool m_locked = false;
};
