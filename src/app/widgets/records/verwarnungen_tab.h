#pragma once

#include "services/records/verwarnungen_list.h"
#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class LoadStateView;
class Pill;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class VerwarnungCard;

// The profile dialog's warnings tab: the formal warnings issued to the member, counted by
// grade in a row of chips (the server's counts), each warning on a card in the server's order.
// It loads when it is made; pulling the list down (or F5) and the retry button load again.
class VerwarnungenTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit VerwarnungenTab(QWidget *parent = nullptr);

    void retranslate() override;

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    const VerwarnungenList &list() const { return m_list; }

    LoadStateView *loadState() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The chips in their order: total, reprimands, warnings, final warnings (hidden at 0).
    QList<Pill *> statChips() const;
    QList<VerwarnungCard *> cards() const;
    bool showsEmptyState() const;

private:
    QCoro::Task<> loadVerwarnungen();
    void showState();
    void buildCards();

    bool m_isLoading = true;
    std::optional<QString> m_error;
    VerwarnungenList m_list;

    LoadStateView *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    Pill *m_total = nullptr;
    Pill *m_ermahnung = nullptr;
    Pill *m_abmahnung = nullptr;
    Pill *m_letzte = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
};
