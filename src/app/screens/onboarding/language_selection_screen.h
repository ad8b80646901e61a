#pragma once

#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QList>

#include <functional>

class LanguageCard;
class QLabel;

// The language choice of a first start: the 28 interface languages as a grid of cards on the
// brand background. A tap stores the choice (which switches the whole app into it) and then
// runs `onSelected`, with which the root moves on to the welcome page. Everything shown is
// fixed or the languages' own names, so the page reads no catalogue text.
class LanguageSelectionScreen : public Page
{
    Q_OBJECT
public:
    static constexpr int columns = 3;
    static constexpr const char *titleText = "KALVORO e.V";
    static constexpr const char *subtitleText =
        "Sprache wählen / Choose language / Selectează limba";

    // `fromSettings` is kept for the callers' sake; nothing on the page depends on it.
    LanguageSelectionScreen(std::function<void()> onSelected, bool fromSettings,
                            QWidget *parent = nullptr);

    // The cards in the order of the grid.
    const QList<LanguageCard *> &cards() const { return m_cards; }
    // True while a choice is being stored; taps are ignored meanwhile.
    bool isSaving() const { return m_saving; }

private:
    QCoro::Task<> select(QString code);
    void markCurrent();

    std::function<void()> m_onSelected;
    QList<LanguageCard *> m_cards;
    bool m_saving = false;
};
