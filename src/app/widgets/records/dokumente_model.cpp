#include "widgets/records/dokumente_model.h"

#include "utils/iso_date_time.h"

DokumenteModel::Style DokumenteModel::styleOf(const QString &extension)
{
    if (extension == QLatin1String("pdf"))
        return {"picture_as_pdf", 0xFFD32F2F}; // red
    if (extension == QLatin1String("doc") || extension == QLatin1String("docx")
        || extension == QLatin1String("odt"))
        return {"article", 0xFF1976D2}; // blue
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx")
        || extension == QLatin1String("ods"))
        return {"table_chart", 0xFF388E3C}; // green
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")
        || extension == QLatin1String("png"))
        return {"image", 0xFF7B1FA2}; // purple
    if (extension == QLatin1String("txt"))
        return {"text_snippet", 0xFF616161};  // grey
    return {"insert_drive_file", 0xFF455A64}; // blue-grey
}

QString DokumenteModel::dateText(const QString &createdAt)
{
    return IsoDateTime::formatText(createdAt, u"dd.MM.yyyy", IsoDateTime::Shown::Utc);
}

DokumenteModel::DokumenteModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void DokumenteModel::setDokumente(QList<Dokument> dokumente)
{
    beginResetModel();
    m_dokumente = std::move(dokumente);
    endResetModel();
}

void DokumenteModel::setActionText(const QString &text)
{
    m_actionText = text;
}

void DokumenteModel::setDownloadingId(std::optional<qint64> id)
{
    if (m_downloadingId == id)
        return;
    m_downloadingId = id;
    if (!m_dokumente.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {DownloadingRole});
}

int DokumenteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dokumente.size());
}

QVariant DokumenteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_dokumente.size())
        return {};
    const Dokument &dokument = m_dokumente.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return dokument.title;
    case ExtensionRole:
        return dokument.extension;
    case IconRole:
        return QString::fromLatin1(styleOf(dokument.extension).icon);
    case ColorRole:
        return QColor::fromRgb(styleOf(dokument.extension).color);
    case FilesizeRole:
        return Dokument::formatFilesize(dokument.filesize);
    case DateRole:
        return dateText(dokument.createdAt);
    case BeschreibungRole:
        return dokument.beschreibung;
    case UploadedByRole:
        return dokument.uploadedByName;
    case DownloadingRole:
        return dokument.id.has_value() && dokument.id == m_downloadingId;
    case DownloadableRole:
        return dokument.id.has_value();
    case Qt::AccessibleTextRole: {
        QStringList parts{dokument.title};
        if (!dokument.extension.isEmpty())
            parts << dokument.extension.toUpper();
        parts << Dokument::formatFilesize(dokument.filesize);
        const QString date = dateText(dokument.createdAt);
        if (!date.isEmpty())
            parts << date;
        if (!dokument.beschreibung.isEmpty())
            parts << dokument.beschreibung;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
        return dokument.id ? m_actionText : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> DokumenteModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(ExtensionRole, "extension");
    names.insert(IconRole, "icon");
    names.insert(ColorRole, "color");
    names.insert(FilesizeRole, "filesize");
    names.insert(DateRole, "date");
    names.insert(BeschreibungRole, "beschreibung");
    names.insert(UploadedByRole, "uploadedBy");
    names.insert(DownloadingRole, "downloading");
    names.insert(DownloadableRole, "downloadable");
    return names;
}
