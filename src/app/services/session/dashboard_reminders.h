#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class AppLocalizations;

// The dashboard's local reminders: the monthly payment day, new appointments, and appointments
// tomorrow and today. It only decides; the dashboard raises what it answers. Its memory lives as
// long as one dashboard, so a new sign-in may remind again on the same day.
class DashboardReminders
{
public:
    using Map = nlohmann::ordered_json;

    struct Notice
    {
        int id = 0;
        QString title;
        QString body;
        QString payload;
    };

    static constexpr int paymentId = 7;
    static constexpr int newAppointmentsId = 8;
    static constexpr int tomorrowId = 9;
    static constexpr int todayId = 10;

    // "2025-03-07".
    static QString dateKey(const QDate &date);
    // The payment method's name for a code; the code itself when it is unknown.
    static QString methodLabel(const AppLocalizations *texts, const QString &code);

    void setPayment(std::optional<int> day, std::optional<QString> methodCode);
    std::optional<int> paymentDay() const { return m_paymentDay; }
    // On the payment day, once for this dashboard.
    std::optional<Notice> checkPayment(const AppLocalizations *texts, const QDateTime &now);

    int pendingCount() const { return m_pendingCount; }
    // Takes a new pending count; a rise from a count above 0 is announced.
    std::optional<Notice> takePendingCount(int count, const AppLocalizations *texts);
    // Appointments tomorrow (once a day) and today (once a day, only in the hour from 07:00).
    // Entries that are no object or carry no readable "termin_date" are skipped.
    QList<Notice> checkTermine(const Map &termine, const AppLocalizations *texts,
                               const QDateTime &now);

private:
    std::optional<int> m_paymentDay;
    std::optional<QString> m_methodLabelCode;
    bool m_paymentShown = false;
    int m_pendingCount = 0;
    std::optional<QString> m_lastTomorrow;
    std::optional<QString> m_lastToday;
};
