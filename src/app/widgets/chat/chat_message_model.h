#pragma once

#include <QAbstractListModel>
#include <QList>

#include <nlohmann/json.hpp>

// The live chat's message entries, oldest first, as the list view shows them. The dialog owns
// the state and changes it here; each change tells the view which rows to redraw.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;
    // The entry itself, for the delegate (a pointer to the held JSON object).
    static constexpr int EntryRole = Qt::UserRole + 1;

    explicit ChatMessageModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<Map> &entries() const { return m_entries; }
    const Map &entry(int row) const { return m_entries.at(row); }
    // A changeable entry; call changed(row) afterwards.
    Map &entryAt(int row) { return m_entries[row]; }

    void setEntries(QList<Map> entries);
    void append(Map entry);
    void changed(int row);
    // Every row redraws (the expiry bars move).
    void changedAll();

private:
    QList<Map> m_entries;
};
