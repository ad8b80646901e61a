#pragma once

#include <QList>
#include <QString>

// One line of the board's note on a rejected stage: the field it names ("Leistungsbescheid")
// and the reason. A line without a field name has an empty label.
struct WizardReviewNoteLine
{
    QString label;
    QString reason;

    bool operator==(const WizardReviewNoteLine &other) const = default;
};

// Reads the board's note into lines: split at line feeds, trimmed, empty lines skipped; a
// line "Field: reason" gets the text before its first colon as label. A line with nothing
// after its colon keeps the whole line as reason.
class WizardReviewNote
{
public:
    static QList<WizardReviewNoteLine> parse(const QString &note);
    // Whether any line names a field; otherwise the note is shown as one paragraph.
    static bool hasLabels(const QList<WizardReviewNoteLine> &lines);
};
