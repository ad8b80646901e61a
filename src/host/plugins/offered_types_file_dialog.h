#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

// Qt's own file dialog that accepts only files of the offered types. A name typed past the
// type filter ("photo.png" where PDFs are asked for) is not taken: the dialog stays open with
// the name selected for a new try, and its filter shows the offered types again. Folders and
// names that are no file go to the dialog as ever (it opens the folder or says the file is
// missing).
class OfferedTypesFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    // `extensions` as FilePicker::Request has them; empty accepts any file. `nameFilter` is
    // the filter the dialog shows for them.
    OfferedTypesFileDialog(QWidget *parent, const QString &title, QStringList extensions,
                           QString nameFilter);

    // Whether every chosen file is of an offered type (names that are no file do not count).
    bool choiceIsOffered() const;

    void accept() override;

private:
    // The paths of the names typed into the name field.
    QStringList typedPaths() const;

    QStringList m_extensions;
    QString m_nameFilter;
};
