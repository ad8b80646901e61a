#include "plugins/offered_types_file_dialog.h"

#include "services/platform/file_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

OfferedTypesFileDialog::OfferedTypesFileDialog(QWidget *parent, const QString &title,
                                               QStringList extensions, QString nameFilter)
    : QFileDialog(parent, title)
    , m_extensions(std::move(extensions))
    , m_nameFilter(std::move(nameFilter))
{
    // Only Qt's own dialog can stay open over a refused name: a desktop portal's dialog
    // closes itself with its answer.
    setOption(QFileDialog::DontUseNativeDialog);
    if (!m_nameFilter.isEmpty())
        setNameFilter(m_nameFilter);
}

QStringList OfferedTypesFileDialog::typedPaths() const
{
    const auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString text = field ? field->text().trimmed() : QString();
    if (text.isEmpty())
        return {};
    // Several names come in quotes ("a.pdf" "b.jpg"), as the dialog writes them itself.
    QStringList names;
    if (text.contains(QLatin1Char('"'))) {
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (const QRegularExpressionMatch &match : quoted.globalMatch(text))
            names << match.captured(1);
    } else {
        names << text;
    }
    QStringList paths;
    const QDir folder = directory();
    for (const QString &name : std::as_const(names))
        paths << folder.absoluteFilePath(name);
    return paths;
}

bool OfferedTypesFileDialog::choiceIsOffered() const
{
    // The names typed count as well as the files marked in the list: the dialog would
    // otherwise drop a typed name its filter hides and go on with the others.
    for (const QString &path : selectedFiles() + typedPaths()) {
        if (QFileInfo(path).isFile() && !FilePicker::hasAllowedExtension(path, m_extensions))
            return false;
    }
    return true;
}

void OfferedTypesFileDialog::accept()
{
    if (choiceIsOffered()) {
        QFileDialog::accept();
        return;
    }
    // Stays open: the filter names the offered types, and the typed name waits to be
    // corrected.
    if (!m_nameFilter.isEmpty())
        selectNameFilter(m_nameFilter);
    if (auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}
