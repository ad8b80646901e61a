#pragma once

#include "services/net/service_answer.h"
#include "services/updates/changelog_answer.h"
#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class ChangelogVersionCard;
class LoadStateView;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The app's version history as the backend keeps it: one expandable card per release, newest
// first, each with its changes grouped by category. Loads afresh at every opening; a failed
// load shows the failure with a retry button.
class ChangelogDialog : public AppDialog
{
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<ServiceAnswer<ChangelogAnswer>>()>;

    // Loads through ChangelogRequest::fetch.
    explicit ChangelogDialog(QWidget *parent = nullptr);
    // Loads through `loader` (the gallery shows fixed histories).
    explicit ChangelogDialog(Loader loader, QWidget *parent = nullptr);

    void retranslate() override;
    QSize sizeHint() const override { return {700, 600}; }
    bool hasHeightForWidth() const override { return false; }

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    // Nothing for an entry no card can show.
    const QList<std::optional<ChangelogVersion>> &versions() const { return m_versions; }
    std::optional<QString> lastUpdated() const { return m_lastUpdated; }
    QList<ChangelogVersionCard *> cards() const;
    // Entries that could not be shown, each replaced by an error placeholder.
    int placeholderCount() const { return m_placeholders; }

    // "2025-03-05" → "5.3.2025"; a date-time with a zone gives its UTC date; a text that is
    // not a date stays as it is.
    static QString formatDate(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> loadChangelog();
    void buildVersionList();
    void showState();

    Loader m_loader;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    QList<std::optional<ChangelogVersion>> m_versions;
    std::optional<QString> m_lastUpdated;
    int m_placeholders = 0;

    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_lastUpdatedLabel = nullptr;
    LoadStateView *m_body = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};
