/*
 * Splits the board's note into labelled and unlabelled lines, and tells whether there is a label
 * at all.
 */
#include "services/wizard/wizard_review_note.h"

#include <QRegularExpression>

#include <algorithm>

QList<WizardReviewNoteLine> WizardReviewNote::parse(const QString &note)
{
    // The label part cannot contain a colon, so "Nachweis: Seite 2: unlesbar" splits into
    // "Nachweis" and "Seite 2: unlesbar". At least one character must follow the colon, which
    // leaves "Nachweis:" unsplit.
    static const QRegularExpression labelled(QStringLiteral("^\\s*([^:]+?):\\s*(.+?)\\s*$"));
    QList<WizardReviewNoteLine> lines;
    for (const QString &raw : note.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = labelled.match(line);
        if (match.hasMatch())
            lines.append({match.captured(1).trimmed(), match.captured(2).trimmed()});
        else
            lines.append({QString(), line});
    }
    return lines;
}

bool WizardReviewNote::hasLabels(const QList<WizardReviewNoteLine> &lines)
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const WizardReviewNoteLine &line) { return !line.label.isEmpty(); });
}
