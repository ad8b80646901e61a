#include "widgets/chat/chat_message_model.h"

#include "widgets/chat/chat_entries.h"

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
    const Map &item = m_entries.at(index.row());
    if (role == EntryRole)
        return QVariant::fromValue(static_cast<const void *>(&item));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const QString sender = ChatEntries::text(item, "sender_name").value_or(QString());
        const QString text = ChatEntries::text(item, "message").value_or(QString());
        return sender.isEmpty() ? text : sender + QStringLiteral(": ") + text;
    }
    return {};
}

void ChatMessageModel::setEntries(QList<Map> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void ChatMessageModel::append(Map entry)
{
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(std::move(entry));
    endInsertRows();
}

void ChatMessageModel::changed(int row)
{
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

void ChatMessageModel::changedAll()
{
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
}
