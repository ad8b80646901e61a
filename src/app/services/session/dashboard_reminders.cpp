#include "services/session/dashboard_reminders.h"

#include "l10n/app_localizations.h"
#include "services/core/logger_service.h"
#include "services/net/api_result.h"
#include "utils/iso_date_time.h"

namespace {

const QString reminderTag = QStringLiteral("DASH");

struct DayList
{
    int count = 0;
    QString firstTitle;
};

void addTo(DayList &list, const nlohmann::ordered_json &entry)
{
    if (list.count == 0)
        list.firstTitle = ApiResult::textOr(entry, "title", QStringLiteral("Termin"));
    ++list.count;
}

} // namespace

QString DashboardReminders::dateKey(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DashboardReminders::methodLabel(const AppLocalizations *texts, const QString &code)
{
    if (code == QLatin1String("sepa_lastschrift"))
        return QStringLiteral("SEPA-Lastschrift");
    if (texts && code == QLatin1String("ueberweisung"))
        return texts->payMethod_ueberweisung();
    if (texts && code == QLatin1String("dauerauftrag"))
        return texts->payMethod_dauerauftrag();
    return code;
}

void DashboardReminders::setPayment(std::optional<int> day, std::optional<QString> methodCode)
{
    m_paymentDay = day;
    m_methodLabelCode = std::move(methodCode);
}

std::optional<DashboardReminders::Notice>
DashboardReminders::checkPayment(const AppLocalizations *texts, const QDateTime &now)
{
    if (!m_paymentDay || m_paymentShown || !texts)
        return std::nullopt;
    if (now.date().day() != *m_paymentDay)
        return std::nullopt;
    m_paymentShown = true;
    const QString method =
        m_methodLabelCode ? methodLabel(texts, *m_methodLabelCode) : texts->payment();
    LoggerService::instance().info(
        QStringLiteral("Payment reminder shown: day %1, method %2").arg(*m_paymentDay).arg(method),
        reminderTag);
    return Notice{paymentId, texts->paymentReminder(),
                  texts->paymentReminderMessage(*m_paymentDay, method),
                  QStringLiteral("payment_reminder")};
}

std::optional<DashboardReminders::Notice>
DashboardReminders::takePendingCount(int count, const AppLocalizations *texts)
{
    const int previous = m_pendingCount;
    m_pendingCount = count;
    if (previous <= 0 || count <= previous || !texts)
        return std::nullopt;
    const int increase = count - previous;
    return Notice{newAppointmentsId, texts->newAppointmentsTitle(),
                  increase == 1 ? texts->youHaveNewAppointment()
                                : texts->youHaveNewAppointments(increase),
                  QStringLiteral("termine")};
}

QList<DashboardReminders::Notice> DashboardReminders::checkTermine(const Map &termine,
                                                                   const AppLocalizations *texts,
                                                                   const QDateTime &now)
{
    QList<Notice> notices;
    if (!texts || !termine.is_array())
        return notices;
    const QString today = dateKey(now.date());
    // The next calendar day, not now + 24 h: around a change of daylight saving time the two
    // differ by an hour and the latter names the wrong day.
    const QString tomorrow = dateKey(now.date().addDays(1));
    DayList tomorrowList;
    DayList todayList;
    for (const Map &entry : termine) {
        if (!entry.is_object())
            continue;
        const QString text = ApiResult::textOr(entry, "termin_date");
        if (text.isEmpty())
            continue;
        const std::optional<IsoDateTime> stamp = IsoDateTime::read(text);
        if (!stamp)
            continue;
        // A stamp with a zone counts by the local date it falls on, as the appointments page
        // shows it; one without is taken as written.
        const QString key = dateKey(stamp->shown(IsoDateTime::Shown::Local).date());
        if (key == tomorrow)
            addTo(tomorrowList, entry);
        else if (key == today)
            addTo(todayList, entry);
    }
    if (tomorrowList.count > 0 && m_lastTomorrow != today) {
        m_lastTomorrow = today;
        notices.append(Notice{tomorrowId, texts->appointmentReminderTomorrow(),
                              tomorrowList.count == 1
                                  ? texts->tomorrowAppointment(tomorrowList.firstTitle)
                                  : texts->youHaveTomorrowAppointments(tomorrowList.count),
                              QStringLiteral("termine_reminder_tomorrow")});
        LoggerService::instance().info(
            QStringLiteral("Termin reminder: %1 termine tomorrow").arg(tomorrowList.count),
            reminderTag);
    }
    if (todayList.count > 0 && now.time().hour() == 7 && m_lastToday != today) {
        m_lastToday = today;
        notices.append(Notice{todayId, texts->appointmentsToday(),
                              todayList.count == 1
                                  ? texts->todayAppointment(todayList.firstTitle)
                                  : texts->youHaveTodayAppointments(todayList.count),
                              QStringLiteral("termine_reminder_today")});
        LoggerService::instance().info(
            QStringLiteral("Termin reminder: %1 termine today").arg(todayList.count), reminderTag);
    }
    return notices;
}
