#pragma once

#include "services/api/member_device.h"
#include "services/api/member_session.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class ProgressRing;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The profile dialog's devices tab: the member's registered devices with what the server knows
// of each (system, client version, connection, battery, storage, security) and the active login
// sessions, each with a Logout button. Read-only; it loads nothing and ends no session itself:
// the dialog passes the lists in and performs the logout asked for by revokeRequested.
// Its texts are fixed German (with "Logout", "Phone", "Tablet", "Desktop") in every language;
// the server's texts are shown as plain text.
class MitgliederDeviceWidget : public QWidget
{
    Q_OBJECT
public:
    // One information row of a device card.
    struct InfoRow
    {
        QString emoji;
        QString caption;
        QString value;
    };

    explicit MitgliederDeviceWidget(QWidget *parent = nullptr);

    // A spinner in place of the lists while they load.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // Replaces both lists (kept in the server's order).
    void setEntries(QList<MemberSession> sessions, QList<MemberDevice> devices);
    const QList<MemberSession> &sessions() const { return m_sessions; }
    const QList<MemberDevice> &devices() const { return m_devices; }

    // "<n> Geräte" and "<n> Sitzungen": the same word for every count.
    QString devicePillText() const;
    QString sessionPillText() const;

    // The rules of the cards, for tests.
    static QString deviceTypeIcon(const QString &deviceType);
    static QString deviceTypeLabel(const QString &deviceType);
    static QList<InfoRow> infoRows(const MemberDevice &device);
    // The three security badges' texts and whether each is good.
    static QList<QPair<QString, bool>> securityBadges(const MemberDevice &device);
    // Active within the last 30 minutes before `now` (or in the future); empty or unreadable
    // text is not active.
    static bool isRecentlyActive(const QString &lastActivity, const QDateTime &now);
    // "dd.MM.yyyy HH:mm"; a stamp with a zone in UTC, one without as written; unreadable
    // text unchanged.
    static QString formatDateTime(const QString &text);

Q_SIGNALS:
    // The Logout button of the session with this id was pressed.
    void revokeRequested(qint64 sessionId);

private:
    void rebuild();
    QWidget *deviceCard(const MemberDevice &device, QWidget *parent);
    QWidget *sessionCard(const MemberSession &session, QWidget *parent);
    QWidget *emptyCard(const QString &text, QWidget *parent);
    QWidget *sectionHeader(const QString &icon, const QString &title, const QString &pill,
                           QWidget *parent);

    bool m_loading = true;
    QList<MemberSession> m_sessions;
    QList<MemberDevice> m_devices;
    ProgressRing *m_spinner = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};
