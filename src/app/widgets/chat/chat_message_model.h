#pragma once

#include "services/chat/live_chat_entry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The live chat's message entries, oldest first, as the list view shows them. The dialog owns
// the state and changes it here; each change tells the view which rows to redraw.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The entry itself, for the delegate (a pointer to the held entry).
    static constexpr int EntryRole = Qt::UserRole + 1;

    explicit ChatMessageModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<LiveChatEntry> &entries() const { return m_entries; }
    const LiveChatEntry &entry(int row) const { return m_entries.at(row); }
    // A changeable entry; call changed(row) afterwards.
    LiveChatEntry &entryAt(int row) { return m_entries[row]; }
    // The row of the first entry with that id; -1 when none has it.
    int rowOf(qint64 messageId) const;

    void setEntries(QList<LiveChatEntry> entries);
    void append(LiveChatEntry entry);
    // The history merged in: into an empty list as it is; otherwise each entry whose id the
    // list does not hold is appended, in the history's order. An entry without an id cannot be
    // told apart from one held, so a merge into a filled list leaves it out.
    void merge(const QList<LiveChatEntry> &loaded);
    // A read receipt: the listed entries take its status; "read" marks them read with the
    // receipt's expiry for each (by the id's text) where it has one.
    void applyReceipt(const QList<qint64> &ids, const QString &status,
                      const QMap<QString, std::optional<QString>> &expires);
    // The member read the listed entries; the server's expiries are taken where given.
    void markRead(const QList<qint64> &ids, const QHash<qint64, QString> &expiries);
    // The server deleted the listed entries.
    void expire(const QList<qint64> &ids);
    void changed(int row);
    // Every row redraws (the expiry bars move).
    void changedAll();

private:
    QList<LiveChatEntry> m_entries;
};
