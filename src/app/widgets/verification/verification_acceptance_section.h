#pragma once

#include "services/verification/document_acceptances.h"

#include <QWidget>

#include <array>

class Pill;
class QLabel;
class VerificationNoticeBox;

// The documents accepted at registration, read-only: a summary with how many of the three
// carry a value, then a card per document with its stamp or "not accepted". Hidden while the
// record names no document.
class VerificationAcceptanceSection : public QWidget
{
    Q_OBJECT
public:
    explicit VerificationAcceptanceSection(QWidget *parent = nullptr);

    void setAcceptances(const DocumentAcceptances &acceptances);
    void retranslate();

    QString summaryText() const;
    // Per document, in order: the line under the title and the pill's text.
    QString lineText(int index) const;
    QString pillText(int index) const;
    bool isAccepted(int index) const;

    // "dd.MM.yyyy, HH:mm" of a stamp as written; a text that does not read is shown as it is.
    static QString formatStamp(const QString &stamp);

private:
    struct DocumentCard
    {
        QLabel *mark = nullptr;
        QLabel *icon = nullptr;
        QLabel *title = nullptr;
        QLabel *line = nullptr;
        Pill *pill = nullptr;
    };

    DocumentAcceptances m_acceptances;
    VerificationNoticeBox *m_summary = nullptr;
    std::array<DocumentCard, 3> m_cards;
};
