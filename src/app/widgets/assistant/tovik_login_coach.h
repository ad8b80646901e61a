#pragma once

#include "widgets/kit/retranslatable.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppTimer;
class AppLocalizations;
class CrossfadeIconBadge;
class QLabel;
class QVariantAnimation;
class RoundedPanel;

// The assistant Tovik on the login page, between the brand header and the form. It comments
// on what the member does (asks for the number, encourages, says when it is complete, checks,
// names the member, regrets an error) and, after eight idle seconds or a failed sign-in,
// offers a folded panel for a forgotten member number with a call to the association. It only
// shows what the page hands it.
class TovikLoginCoach : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    // `phone` is the association's number in its international digit form.
    explicit TovikLoginCoach(const QString &phone, QWidget *parent = nullptr);

    // The page's current state, handed over at every change.
    struct Inputs
    {
        int digitCount = 0;
        bool isLoading = false;
        std::optional<QString> errorMessage;
        std::optional<QString> foundName;
    };
    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }

    void retranslate() override;

    // What it shows now, for the page's tests and the gallery.
    QString message() const;
    QString mascotIcon() const;
    bool isForgotRevealed() const { return m_forgotRevealed; }
    bool isForgotExpanded() const { return m_forgotExpanded; }
    // A tap on the forgot panel's header.
    void toggleForgotDetails();
    // A tap on the panel's phone action.
    void callAssociation();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString currentMessage(const AppLocalizations *texts) const;
    QString currentMascotIcon() const;
    void scheduleIdleReveal();
    void revealForgotPanel();
    void refresh();

    QString m_phone;
    Inputs m_inputs;
    bool m_forgotRevealed = false;
    bool m_forgotExpanded = false;
    bool m_entered = false;
    AppTimer *m_idleTimer = nullptr;

    CrossfadeIconBadge *m_mascot = nullptr;
    RoundedPanel *m_bubble = nullptr;
    QLabel *m_welcome = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_signature = nullptr;
    RoundedPanel *m_forgotPanel = nullptr;
    RoundedPanel *m_forgotHeader = nullptr;
    QLabel *m_forgotTitle = nullptr;
    QLabel *m_chevron = nullptr;
    QVariantAnimation *m_chevronTurn = nullptr;
    QWidget *m_forgotDetails = nullptr;
    QLabel *m_noSms = nullptr;
    QLabel *m_onlyWay = nullptr;
    QLabel *m_contactUs = nullptr;
    RoundedPanel *m_phoneAction = nullptr;
};
