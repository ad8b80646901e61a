#pragma once

#include "widgets/kit/retranslatable.h"
#include "widgets/kit/rounded_panel.h"

class ElidedLabel;
class Pill;
class ProgressRing;
class QLabel;

// The membership fee of a year: a euro icon (green when paid, orange otherwise), the title and
// "Jahresbeitrag <year>", at the end a spinner while loading or the status pill, then the fixed
// amount "50,00 €" and the due date "31.03.<year>". A failed load shows "Fehler beim Laden"
// in the pill, never "Ausstehend": the fee's state is unknown then.
class BeitragCard : public RoundedPanel, public Retranslatable
{
    Q_OBJECT
public:
    enum class State { Loading, Paid, Pending, Failed };

    // Starts loading, for the current local year (Clock).
    explicit BeitragCard(QWidget *parent = nullptr);

    // The fee's state: the page sets Loading until the profile answered, then Paid or Pending
    // from the answer, or Failed when the profile could not be loaded.
    void setState(State state);
    State state() const { return m_state; }
    // The fee year (title line and due date); shown in every state.
    void setYear(int year);
    int year() const { return m_year; }

    // What it shows (for tests and the gallery).
    bool spinnerShown() const;
    QString statusText() const;
    QString yearText() const;
    QString amountText() const;
    QString dueText() const;
    // The fixed fee, the same in every language.
    static QString amount() { return QStringLiteral("50,00 €"); }

    void retranslate() override;

private:
    void applyState();

    State m_state = State::Loading;
    int m_year = 0;
    QLabel *m_icon = nullptr;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_yearLabel = nullptr;
    ProgressRing *m_spinner = nullptr;
    Pill *m_status = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_dueLabel = nullptr;
    QLabel *m_due = nullptr;
};
