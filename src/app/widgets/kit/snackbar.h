#pragma once

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class ProgressRing;

// A button on a snackbar; running it also hides the snackbar.
struct SnackbarAction
{
    QString label;
    std::function<void()> run;
};

// The short message that floats at the bottom of the window, above pages and dialogs. One at
// a time: a new message replaces the one shown and restarts the time-out. The Navigator owns
// one; reach it with Snackbar::of(widget). Messages are plain text.
class Snackbar : public QWidget
{
    Q_OBJECT
public:
    enum class Kind {
        Error,    // red, error outline icon
        Success,  // green, check-mark circle (saved changes)
        Progress, // blue, a spinning progress ring
        Warning,  // amber (limits, missing items)
        Info,     // dark grey, no icon
        Notice,   // blue, information icon (something happened: a call ended)
    };
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    // A duration of zero keeps the message until its action is used or it is replaced.
    static constexpr std::chrono::milliseconds untilDismissed{0};

    explicit Snackbar(QWidget *area);

    void showMessage(const QString &text, Kind kind,
                     std::chrono::milliseconds duration = defaultDuration,
                     std::optional<SnackbarAction> action = std::nullopt,
                     const QString &icon = QString());
    void dismiss();

    bool isShowing() const { return isVisible(); }
    QString text() const;
    Kind kind() const { return m_kind; }
    QString actionLabel() const;
    // Presses the action as a click would.
    void triggerAction();

    static QColor background(Kind kind);
    static QColor foreground(Kind kind);

    // The snackbar of the navigator that holds `context`; nullptr outside a navigator.
    static Snackbar *of(const QWidget *context);
    // Shortcuts for the usual notices; they do nothing when `context` is no longer in a
    // navigator.
    static void showError(const QWidget *context, const QString &text,
                          std::chrono::milliseconds duration = defaultDuration);
    static void showSuccess(const QWidget *context, const QString &text,
                            std::chrono::milliseconds duration = defaultDuration);
    static void showProgress(const QWidget *context, const QString &text,
                             std::chrono::milliseconds duration = defaultDuration);
    static void showWarning(const QWidget *context, const QString &text,
                            std::chrono::milliseconds duration = defaultDuration);

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reposition();

    Kind m_kind = Kind::Info;
    QLabel *m_icon = nullptr;
    ProgressRing *m_progress = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
    std::function<void()> m_run;
    QTimer *m_timer = nullptr;
};
