#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;
class AppTimer;

// Anonymous diagnostics, sent only after the user agreed in the consent dialog: a status report to
// the backend at once and then every 120 s for as long as the process runs. The installation is
// named only by a random anonymous id kept in the preferences; no member number, device key, device
// id or token is ever part of a report. The welcome page reports itself as the current screen and
// the dashboard sets the user's role; without consent these are recorded but nothing is sent.
class DiagnosticService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds reportInterval{120'000};
    static constexpr std::chrono::milliseconds sendTimeout{5'000};
    static constexpr std::chrono::milliseconds batteryReadTimeout{3'000};
    static constexpr std::chrono::milliseconds batteryRetryPause{300};
    static constexpr qsizetype actionLimit = 20;
    static constexpr qsizetype reportedActions = 10;

    static DiagnosticService &instance();

    // Loads or makes the anonymous id, begins a new session, sends a report at once (not awaited)
    // and then one every 120 s. Running it again restarts session and period.
    QCoro::Task<> start();
    // The page now shown; also recorded as the action "screen:" + name.
    void setScreen(const QString &name);
    // The user's role ("mitglied"); reset to none by the next start.
    void setUser(const QString &role);

    std::optional<QString> anonymousId() const { return m_anonymousId; }
    std::optional<QString> userRole() const { return m_userRole; }
    QString lastScreen() const { return m_lastScreen; }
    // The last 20 action entries, oldest first: "[local time] text".
    const QStringList &recentActions() const { return m_recentActions; }
    bool isReporting() const;

    // The report as it would be sent now, with the given battery reading.
    nlohmann::ordered_json buildReport(const nlohmann::ordered_json &battery) const;

    // Replaces the instance with a fresh one; for tests only.
    static void resetForTests();

private:
    DiagnosticService();
    ~DiagnosticService() override;

    QCoro::Task<> sendDiagnostics();
    void addAction(const QString &text);
    QCoro::Task<> ensureAnonymousId();
    QCoro::Task<nlohmann::ordered_json> getBatteryInfo();
    static nlohmann::ordered_json getMemoryInfo();

    // Made by every start, on the app's timers (tests drive them with ManualTimers).
    AppTimer *m_timer = nullptr;
    std::optional<QString> m_userRole;
    std::optional<QString> m_anonymousId;
    QString m_appState = QStringLiteral("unknown");
    QString m_lastScreen = QStringLiteral("unknown");
    // Nothing in the app feeds these yet; the report carries them as an empty list and false.
    QStringList m_recentErrors;
    QStringList m_recentActions;
    QDateTime m_sessionStart;
    bool m_isConnected = false;
    std::unique_ptr<HttpClient> m_client;
};
