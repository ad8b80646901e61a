#pragma once

#include "widgets/kit/retranslatable.h"

#include <QStackedWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ProgressRing;

// The three faces of a view that loads its data: a centred progress indicator while loading,
// an error view (red icon, the message as plain text, a retry button) after a failed load,
// and the content. The view keeps its retry button and the plain load failure in the interface
// language itself; a message of the owner's own (showError) is the owner's to translate.
class LoadStateView : public QStackedWidget, public Retranslatable
{
    Q_OBJECT
public:
    enum class State { Loading, Error, Content };

    explicit LoadStateView(QWidget *content = nullptr, QWidget *parent = nullptr);

    // The body of a tab that loads one scrolling column: a view that fills `owner`, over a
    // frameless, see-through scroll area without horizontal scrolling, around a content widget
    // whose column keeps 16 px margins. The owner fills the column.
    struct ScrollingColumn
    {
        LoadStateView *view = nullptr;
        QScrollArea *scroll = nullptr;
        QWidget *content = nullptr;
        QVBoxLayout *column = nullptr;
    };
    static ScrollingColumn fillWithScrollingColumn(QWidget *owner);

    // Replaces the content face (the old one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void showLoading();
    void showError(const QString &message);
    // The error face with the catalogue's plain load failure, kept in the current language.
    void showLoadFailed();
    void showContent();
    State state() const { return m_state; }

    QString errorMessage() const;
    void setRetryText(const QString &text);
    // A line under the progress indicator; none when empty.
    void setLoadingText(const QString &text);

    QPushButton *retryButton() const { return m_retry; }

    void retranslate() override;

Q_SIGNALS:
    void retryRequested();

private:
    void switchTo(QWidget *face);

    State m_state = State::Loading;
    bool m_loadFailed = false;
    QWidget *m_loading = nullptr;
    QLabel *m_loadingText = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
};
