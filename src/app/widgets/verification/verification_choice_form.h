#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;
class VerificationChoiceBox;
class VerificationSaveButton;

// What the stage forms that ask for one of a few choices share: their column, the choice
// boxes, the save row at its end, and whether the member may change them. A tap on a box
// counts only while the form is editable.
class VerificationChoiceForm : public QWidget
{
    Q_OBJECT
public:
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setSaving(bool saving);

    QList<VerificationChoiceBox *> boxes() const { return m_boxes; }
    VerificationSaveButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void saveRequested();

protected:
    explicit VerificationChoiceForm(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    // A box for the code, with the icon when one is named, added to the column.
    void addChoice(const QString &code, const QString &iconName = QString());
    // The save row, added to the column.
    void appendSaveButton();

    // A tap on the box of that code while the form is editable.
    virtual void choose(const QString &code) = 0;
    // The form's other inputs follow the editable state here.
    virtual void applyEditable(bool) {}

private:
    bool m_editable = true;
    QVBoxLayout *m_column = nullptr;
    QList<VerificationChoiceBox *> m_boxes;
    VerificationSaveButton *m_save = nullptr;
};
