#pragma once

#include "services/records/dokument.h"
#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class DokumentCardDelegate;
class DokumenteModel;
class LoadStateView;
class PullToReload;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;

// The profile dialog's documents tab: the documents the board provided for the member, with
// the server's count, each downloadable into the download folder and then viewable from the
// snackbar. It loads when it is made; pulling the list down (or F5) and the retry button load
// again. One download at a time: a second card's button does nothing while one runs.
class DokumenteTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit DokumenteTab(QWidget *parent = nullptr);

    void retranslate() override;

    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    qint64 total() const { return m_total; }
    std::optional<qint64> downloadingId() const { return m_downloadingId; }

    DokumenteModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    LoadStateView *loadState() const { return m_body; }
    QLabel *heading() const { return m_heading; }
    // The empty state shows instead of the list.
    bool showsEmptyState() const;

    // Asks for the row's download, as its button does.
    void requestDownload(int row);
    // The green notice after a download: the name as received, with "Öffnen" for the file
    // this download wrote.
    void showSaved(const QString &receivedName, const QString &path);

private:
    QCoro::Task<> loadDokumente();
    QCoro::Task<> downloadDokument(Dokument dokument);
    static QCoro::Task<> openSaved(QPointer<DokumenteTab> tab, QString path, QString name);
    void showState();

    bool m_isLoading = true;
    std::optional<QString> m_error;
    qint64 m_total = 0;
    std::optional<qint64> m_downloadingId;

    LoadStateView *m_body = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_info = nullptr;
    QStackedWidget *m_items = nullptr;
    QListView *m_list = nullptr;
    QScrollArea *m_emptyArea = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    DokumenteModel *m_model = nullptr;
    DokumentCardDelegate *m_delegate = nullptr;
};
