/*
 * Holds the chat's entries as a flat list and pairs each change made here with the signal the
 * views need. Replacing the list resets the model, appending announces one inserted row, and edits
 * to held entries go through changed(). Receipts, reads and expiries find their entries by id and
 * skip those without one.
 */
#include "widgets/chat/chat_message_model.h"

ChatMessageModel::ChatMessageModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int ChatMessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChatMessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const LiveChatEntry &item = m_entries.at(index.row());
    // The pointer refers to the list's own element, so it must be used at once and not kept across
    // a change that moves or replaces entries.
    if (role == EntryRole)
        return QVariant::fromValue(static_cast<const void *>(&item));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const QString sender = item.senderName.value_or(QString());
        const QString text = item.message.value_or(QString());
        return sender.isEmpty() ? text : sender + QStringLiteral(": ") + text;
    }
    return {};
}

int ChatMessageModel::rowOf(qint64 messageId) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).hasId(messageId))
            return row;
    }
    return -1;
}

void ChatMessageModel::setEntries(QList<LiveChatEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void ChatMessageModel::append(LiveChatEntry entry)
{
    // Taken before the append, because the views must be told the new row's number while the list
    // still has its old length.
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(std::move(entry));
    endInsertRows();
}

void ChatMessageModel::merge(const QList<LiveChatEntry> &loaded)
{
    if (m_entries.isEmpty()) {
        setEntries(loaded);
        return;
    }
    for (const LiveChatEntry &item : loaded) {
        // rowOf() also sees the entries appended in this loop: merging 2, 3, 3 into 1, 2 gives 1,
        // 2, 3. An entry already held keeps its present state, even if the loaded one differs.
        if (item.id && rowOf(*item.id) < 0)
            append(item);
    }
}

void ChatMessageModel::applyReceipt(const QList<qint64> &ids, const QString &status,
                                    const QMap<QString, std::optional<QString>> &expires)
{
    for (int row = 0; row < m_entries.size(); ++row) {
        LiveChatEntry &entry = m_entries[row];
        if (!entry.id || !ids.contains(*entry.id))
            continue;
        // An id missing from `expires` yields an empty optional, so markRead() is still called,
        // just without an expiry.
        if (status == QLatin1String("read"))
            entry.markRead(expires.value(QString::number(*entry.id)));
        else
            entry.status = status;
        changed(row);
    }
}

void ChatMessageModel::markRead(const QList<qint64> &ids, const QHash<qint64, QString> &expiries)
{
    for (int row = 0; row < m_entries.size(); ++row) {
        LiveChatEntry &entry = m_entries[row];
        if (!entry.id || !ids.contains(*entry.id))
            continue;
        // Looking the id up with constFind() keeps a missing expiry apart from an empty text,
        // which value() would not.
        const auto expiry = expiries.constFind(*entry.id);
        entry.markRead(expiry != expiries.cend() ? std::optional<QString>(*expiry) : std::nullopt);
        changed(row);
    }
}

void ChatMessageModel::expire(const QList<qint64> &ids)
{
    // The rows stay in the list, so row numbers held elsewhere keep their meaning.
    for (int row = 0; row < m_entries.size(); ++row) {
        LiveChatEntry &entry = m_entries[row];
        if (!entry.id || !ids.contains(*entry.id))
            continue;
        entry.expire();
        changed(row);
    }
}

void ChatMessageModel::changed(int row)
{
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

void ChatMessageModel::changedAll()
{
    // An empty list has no first or last row to name, so nothing is emitted.
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
}
