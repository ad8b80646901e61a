#pragma once

#include "widgets/kit/rounded_panel.h"

#include <QString>

#include <optional>

class AppLocalizations;
class Pill;
class QLabel;
class VerificationNoticeBox;

// One stage of the verification record, as one of three kinds: skipped (the payment stage of
// a member on benefits), open (expandable: banners, then the stage form) or locked (waiting
// for the stage before). The card is built once with its form; a change of kind, status or
// note updates it in place and never touches the form's fields.
class VerificationStageCard : public RoundedPanel
{
    Q_OBJECT
public:
    enum class Kind { Skipped, Open, Locked };

    VerificationStageCard(int stufe, QWidget *form, QWidget *parent = nullptr);

    // `previousStage` is the stage a locked card asks to complete first.
    void setState(Kind kind, const QString &status, const std::optional<QString> &note,
                  int previousStage);
    void setExpanded(bool expanded);
    void toggle();

    int stufe() const { return m_stufe; }
    Kind kind() const { return m_kind; }
    QString status() const { return m_status; }
    bool isExpanded() const { return m_expanded; }
    QWidget *header() const { return m_header; }
    QWidget *form() const { return m_form; }
    Pill *pill() const { return m_pill; }
    QString titleText() const;
    // The line under the title of a skipped or locked card.
    QString lineText() const;
    // The banners shown above the form, in order, as their texts.
    QStringList bannerTexts() const;

    // The status's label key, colour and icon; any status outside the four reads as "offen".
    static QRgb statusColor(const QString &status);
    static QString statusIcon(const QString &status);
    static QString stageTitle(int stufe, const AppLocalizations &texts);

    void retranslate();

private:
    void applyKind();

    int m_stufe;
    Kind m_kind = Kind::Locked;
    QString m_status;
    std::optional<QString> m_note;
    int m_previousStage = 0;
    bool m_expanded = false;

    RoundedPanel *m_header = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_stageIcon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
    Pill *m_pill = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_body = nullptr;
    VerificationNoticeBox *m_rejected = nullptr;
    VerificationNoticeBox *m_waiting = nullptr;
    VerificationNoticeBox *m_approved = nullptr;
    VerificationNoticeBox *m_viaChat = nullptr;
    QWidget *m_form = nullptr;
};
