#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The assistant's speech bubble of the wizard's pages: a white bubble with the text in dark
// blue and the signature "— Tovik" in small grey italics, optionally with a bold title above
// the text and the assistant's round avatar beside it (the bubble's corner next to the avatar
// is sharp). All texts are plain.
class WizardBubble : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb textColor = 0xFF0D47A1;
    static constexpr QRgb signatureColor = 0xFF757575;

    explicit WizardBubble(bool withAvatar = true, QWidget *parent = nullptr);

    // A bold line above the text; none when empty.
    void setTitle(const QString &title);
    void setText(const QString &text);
    QString text() const;
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
};
