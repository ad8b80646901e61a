#pragma once

#include "services/records/verwarnung.h"
#include "widgets/kit/retranslatable.h"
#include "widgets/kit/rounded_panel.h"

class AppLocalizations;
class Pill;
class QLabel;

// One warning of the warnings tab: the grade's icon on a tinted square, then the grade's badge
// with the date, the reason in bold, the description and who issued it. The server's texts
// are plain text.
class VerwarnungCard : public RoundedPanel, public Retranslatable
{
    Q_OBJECT
public:
    // The look of a grade: its colour and the two darker shades of it (icon, label).
    struct Grade
    {
        QRgb color;
        QRgb shade800;
        QRgb shade900;
        const char *icon;
    };
    // "ermahnung" amber, "abmahnung" orange, "letzte_abmahnung" red; any other grey.
    static Grade gradeOf(const QString &typ);
    // The catalogue's label of a grade; any other code as it came (empty when absent).
    static QString gradeLabel(const AppLocalizations *l10n, const QString &typ);
    // "datum" as "dd.MM.yyyy": with a zone in UTC, without as written; unreadable as it came.
    static QString dateText(const QString &datum);

    explicit VerwarnungCard(Verwarnung warning, QWidget *parent = nullptr);

    const Verwarnung &warning() const { return m_warning; }
    Pill *badge() const { return m_badge; }
    QString iconName() const { return QString::fromLatin1(gradeOf(m_warning.typ).icon); }

    void retranslate() override;

private:
    Verwarnung m_warning;
    Pill *m_badge = nullptr;
    QLabel *m_createdBy = nullptr;
};
