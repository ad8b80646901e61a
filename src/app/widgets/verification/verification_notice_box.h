#pragma once

#include "widgets/kit/rounded_panel.h"

#include <QColor>
#include <QString>

class QLabel;

// A tinted box with an icon, an optional bold title and a text: the record's banners, the
// residence and fee notes and the upload box. The colour tints the background and the border
// and darkens the text.
class VerificationNoticeBox : public RoundedPanel
{
    Q_OBJECT
public:
    explicit VerificationNoticeBox(const QString &icon, QRgb color, QWidget *parent = nullptr);

    void setColor(QRgb color);
    void setIcon(const QString &icon);
    // Icon and colour at once, drawn once.
    void setLook(const QString &icon, QRgb color);
    void setTitle(const QString &title);
    void setText(const QString &text);
    // A second line in small italics (the allowed formats); hidden while empty.
    void setNote(const QString &note);

    QRgb color() const { return m_color; }
    QString iconName() const { return m_iconName; }
    QString title() const;
    QString text() const;

private:
    void applyColor();

    QRgb m_color;
    QString m_iconName;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_note = nullptr;
};
