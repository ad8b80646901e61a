#pragma once

#include "services/records/mitglied_profile.h"
#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppLocalizations;
class ElidedLabel;
class LoadStateView;
class Pill;
class QLabel;

// The profile dialog's membership tab: the facts of the membership on one card (status,
// member number, role, member type, payment method, registration, last login, start of the
// membership), from the whole profile answer. It loads when it is made; after a failure the
// retry button is the only way to load again.
class MitgliedschaftTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit MitgliedschaftTab(QString mitgliedernummer, QWidget *parent = nullptr);

    // One row of the card as shown.
    struct Row
    {
        QString label;
        QString value;
        bool grey = false;
    };

    void retranslate() override;

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    LoadStateView *loadState() const { return m_body; }
    Pill *statusChip() const { return m_status; }
    // The eight rows in their order; the first one's value is the status chip's text.
    QList<Row> rows() const;

    static QString roleLabel(const AppLocalizations &l10n, const std::optional<QString> &role);
    static QString mitgliedsartLabel(const AppLocalizations &l10n,
                                     const std::optional<QString> &code);
    static QString zahlungsmethodeLabel(const AppLocalizations &l10n,
                                        const std::optional<QString> &code);

private:
    struct RowWidgets
    {
        QLabel *label = nullptr;
        ElidedLabel *value = nullptr;
    };

    QCoro::Task<> loadProfile();
    void showState();
    void setValue(int row, const QString &value, bool grey);

    QString m_mitgliedernummer;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    MitgliedProfile m_profile;

    LoadStateView *m_body = nullptr;
    QLabel *m_statusIcon = nullptr;
    Pill *m_status = nullptr;
    QList<RowWidgets> m_rows;
    QList<bool> m_grey;
};
