#pragma once

#include "widgets/kit/app_dialog.h"

#include <QCoroTask>
#include <QList>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The assistant asks once whether the app may send anonymous diagnostics. Yes and no are stored in
// the preferences; yes starts the diagnostics at once. "More details" unfolds what is sent, what is
// never sent and how. Finishes with 1 for yes and 0 for no; it is shown so that a click beside it
// does not close it.
class DiagnosticConsentDialog : public AppDialog
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 460;
    static constexpr int maxHeight = 640;

    explicit DiagnosticConsentDialog(QWidget *parent = nullptr);

    void retranslate() override;
    // As tall as its content up to the maximum height; beyond that the content scrolls.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QPushButton *yesOption() const { return m_yes; }
    QPushButton *noOption() const { return m_no; }
    QPushButton *tellMoreOption() const { return m_tellMore; }
    bool isExpanded() const { return m_expanded; }
    QWidget *transparencySection() const { return m_transparency; }

private:
    struct TransparencyBox
    {
        QLabel *header = nullptr;
        QList<QLabel *> items;
    };

    QWidget *mascotAndBubble();
    QPushButton *option(const QColor &color, const QString &icon);
    QWidget *transparency();
    QFrame *transparencySection(const QColor &color, const QString &markerIcon, int itemCount,
                                TransparencyBox &box);
    void toggleExpanded();
    void updateBubbleShape();
    QCoro::Task<> handleResponse(bool answer);

    bool m_expanded = false;
    bool m_answering = false;
    QWidget *m_content = nullptr;
    QWidget *m_avatar = nullptr;
    QFrame *m_bubble = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_ask = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_tellMore = nullptr;
    QWidget *m_transparency = nullptr;
    TransparencyBox m_sends;
    TransparencyBox m_never;
    TransparencyBox m_tech;
};
