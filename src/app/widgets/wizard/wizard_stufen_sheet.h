#pragma once

#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_stufe_status.h"
#include "widgets/kit/bottom_sheet.h"
#include "widgets/wizard/wizard_stufe_row.h"

#include <QList>
#include <QString>

#include <optional>

class AppLocalizations;
class QLabel;
class QVBoxLayout;

// The review sheet of a submitted application: "Antragsdetails", a hint and the eight stages
// as rows. It owns no data: the status page hands it its state (setView) when it opens and
// after each toggle, so a poll answer that came meanwhile shows at the next toggle.
class WizardStufenSheet : public BottomSheet
{
    Q_OBJECT
public:
    struct View
    {
        QList<WizardStufeStatus> stufen;
        // The saved answers the stages' previews show.
        WizardData userData;
        std::optional<int> expandedStufe;
        bool correcting = false;
        QString mitgliedernummer;
    };

    explicit WizardStufenSheet(QWidget *parent = nullptr);

    void setView(View view);
    const View &view() const { return m_view; }
    // The eight rows, stages 1 to 8.
    QList<WizardStufeRow *> rows() const { return m_rows; }
    WizardStufeRow *row(int stufe) const;

    void retranslate() override;

Q_SIGNALS:
    void rowToggled(int stufe);
    void correctRequested(int stufe);

protected:
    bool event(QEvent *event) override;

private:
    void rebuildRows();
    // Hands each row its part of the view; rows whose part did not change stay as they are.
    void updateRows();
    WizardStufeRow::View rowView(const WizardStufeStatus &record,
                                 const AppLocalizations &texts) const;

    View m_view;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<WizardStufeRow *> m_rows;
    bool m_rowsBuilt = false;
};
