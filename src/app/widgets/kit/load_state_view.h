#pragma once

#include <QStackedWidget>

class QLabel;
class QPushButton;
class ProgressRing;

// The three faces of a view that loads its data: a centred progress indicator while loading,
// an error view (red icon, the message as plain text, a retry button) after a failed load,
// and the content. The owner sets the texts in its retranslate().
class LoadStateView : public QStackedWidget
{
    Q_OBJECT
public:
    enum class State { Loading, Error, Content };

    explicit LoadStateView(QWidget *content = nullptr, QWidget *parent = nullptr);

    // Replaces the content face (the old one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void showLoading();
    void showError(const QString &message);
    void showContent();
    State state() const { return m_state; }

    QString errorMessage() const;
    void setRetryText(const QString &text);
    // A line under the progress indicator; none when empty.
    void setLoadingText(const QString &text);

    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    void switchTo(QWidget *face);

    State m_state = State::Loading;
    QWidget *m_loading = nullptr;
    QLabel *m_loadingText = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
};
