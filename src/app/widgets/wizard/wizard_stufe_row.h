#pragma once

#include "services/wizard/wizard_stufe_preview.h"
#include "services/wizard/wizard_stufe_status.h"
#include "widgets/kit/rounded_panel.h"

#include <QList>
#include <QString>
#include <QStringList>

class AppLocalizations;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One stage of the review sheet: its number and title, when it was filled in or reviewed, the
// review badge and two approval dots; for a rejected stage the board's note and, for stages 1
// to 5, "Jetzt korrigieren"; when expanded, the preview of the saved answers and the board's
// approvals. A click anywhere on it reports toggled(). Notes, names and answers are plain text.
// Its look is painted and set through fonts and palettes, not style sheets: eight rows of a
// dozen labels each would otherwise each pay a style sheet polish when the sheet opens.
class WizardStufeRow : public RoundedPanel
{
    Q_OBJECT
public:
    struct View
    {
        WizardStufeStatus record;
        bool expanded = false;
        bool correcting = false;
        QList<WizardPreviewEntry> preview;

        bool operator==(const View &other) const = default;
    };

    explicit WizardStufeRow(View view, const AppLocalizations &texts, QWidget *parent = nullptr);

    // Shows a new state in place, building again only the parts that changed: a toggle touches
    // the details of the rows it opens or closes, and the row keeps its focus.
    void setView(View view, const AppLocalizations &texts);
    // Builds every part again in the current language.
    void retranslate(const AppLocalizations &texts);

    int stufe() const { return m_view.record.stufe; }
    bool isExpanded() const { return m_view.expanded; }
    // Tinted red: the status is exactly "abgelehnt".
    bool isTinted() const;
    QString title() const;
    // "Geprüft am: …", "Ausgefüllt am: …" or empty.
    QString dateLine() const;
    QString badgeText() const;
    // Per dot: "rejected", "approved" or "empty".
    QStringList dots() const;
    // The note's entries as shown ("Label: reason" or the reason alone); a note without field
    // names is one paragraph.
    QStringList noteEntries() const { return m_noteEntries; }
    bool hasNote() const { return m_noteBox != nullptr; }
    QPushButton *correctButton() const { return m_correct; }
    // Shown only when expanded.
    QList<WizardPreviewEntry> shownPreview() const;
    bool showsNoData() const { return m_noData; }
    QString approvalsHeader() const { return m_approvalsHeader; }
    QStringList approvalLines() const { return m_approvalLines; }

Q_SIGNALS:
    void toggled(int stufe);
    void correctRequested(int stufe);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build(const AppLocalizations &texts);
    void buildDetails(const AppLocalizations &texts);
    void buildHeading(QVBoxLayout *column, const AppLocalizations &texts);
    void buildNote(QVBoxLayout *column, const AppLocalizations &texts);
    void buildPreview(QVBoxLayout *column, const AppLocalizations &texts);
    void buildApprovals(QVBoxLayout *column, const AppLocalizations &texts);

    View m_view;
    QVBoxLayout *m_column = nullptr;
    // The heading, note and correct button; and, when expanded, the preview and approvals.
    QWidget *m_main = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_expandIcon = nullptr;
    QString m_title;
    QString m_dateLine;
    QString m_badgeText;
    QStringList m_noteEntries;
    QWidget *m_noteBox = nullptr;
    QPushButton *m_correct = nullptr;
    bool m_noData = false;
    QString m_approvalsHeader;
    QStringList m_approvalLines;
};
