#pragma once

#include "services/records/dokument.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>

#include <optional>

// The documents of the documents tab as list rows, with what a card shows of each: the
// texts as the server sent them (the delegate paints them as plain text) and the look that
// the extension gives. Marks the document whose download runs.
class DokumenteModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // also Qt::DisplayRole
        ExtensionRole,                // lower case; "" without a badge
        IconRole,                     // Material icon name
        ColorRole,                    // QColor of the extension
        FilesizeRole,                 // "2.0 KB"
        DateRole,                     // "05.03.2024", or the text as it came, or ""
        BeschreibungRole,             // "" when none
        UploadedByRole,               // the uploader's name, "" when none
        DownloadingRole,              // bool: this card's download runs
        DownloadableRole,             // bool: the document has an id to ask for
    };

    // The look of an extension: its icon and colour (shade 700 of its palette colour).
    struct Style
    {
        const char *icon;
        QRgb color;
    };
    static Style styleOf(const QString &extension);
    // "created_at" as "dd.MM.yyyy": a stamp with a zone in UTC, one without as written; an
    // unreadable text as it came.
    static QString dateText(const QString &createdAt);

    explicit DokumenteModel(QObject *parent = nullptr);

    void setDokumente(QList<Dokument> dokumente);
    const QList<Dokument> &dokumente() const { return m_dokumente; }
    const Dokument &dokument(int row) const { return m_dokumente.at(row); }

    // What screen readers hear as each row's action ("Herunterladen").
    void setActionText(const QString &text);

    void setDownloadingId(std::optional<qint64> id);
    std::optional<qint64> downloadingId() const { return m_downloadingId; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Dokument> m_dokumente;
    std::optional<qint64> m_downloadingId;
    QString m_actionText;
};
