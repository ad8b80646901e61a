#pragma once

#include "services/chat/live_chat_attachment.h"
#include "services/chat/live_chat_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;
class ServiceFailure;

// The live chat's files: the attachment sheet, the pick (at most five files of together at most
// 50 MB), the upload of the picked files with the text typed so far, and the download of an
// attachment into the private folder and its opening in the app's viewer. `context` is the
// dialog: notices go to it and its stillness ends what runs.
class LiveChatAttachments : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxFilesPerPick = 5;
    static constexpr qint64 maxPickBytes = 52428800;

    LiveChatAttachments(QWidget *context, QLineEdit *input, QString mitgliedernummer,
                        QString memberName);

    // The extensions the file picker offers.
    static const QStringList &extensions();

    void setConversation(std::optional<qint64> conversationId);
    // Uploads announce themselves on the socket only while the chat is connected.
    void setConnected(bool connected) { m_connected = connected; }
    QStringList selectedFiles() const { return m_selectedFiles; }
    bool isUploading() const { return m_uploading; }

    void showOptions(bool loading);
    void pick();
    void removeFile(int index);
    void download(const LiveChatAttachment &attachment);

    // Gallery seam.
    void showFiles(QStringList files, bool uploading);

Q_SIGNALS:
    // The picked files or the upload's progress changed.
    void filesChanged(const QStringList &files);
    void uploadingChanged(bool uploading);
    // The member's own message with its files, once the upload is in.
    void uploaded(const LiveChatEntry &entry);
    void errorNotice(const QString &text);

private:
    QCoro::Task<> runPick();
    QCoro::Task<> runUpload();
    QCoro::Task<> runDownload(LiveChatAttachment attachment);
    void setUploading(bool uploading);
    // Says a failed download: the console's line and the notice's sentence.
    void showDownloadFailure(const ServiceFailure &failure);
    void log(const QString &message) const;

    QPointer<QWidget> m_context;
    QPointer<QLineEdit> m_input;
    QString m_mitgliedernummer;
    QString m_memberName;
    std::optional<qint64> m_conversationId;
    bool m_connected = false;
    QStringList m_selectedFiles;
    bool m_uploading = false;
};
