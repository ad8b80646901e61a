#pragma once

#include "widgets/kit/page.h"

#include <QStringList>

class AppBar;
class QLabel;
class QToolButton;

// A plain stand-in page for areas that are not built yet: an app bar with a back arrow and a
// few centred lines. The real pages replace its subclasses.
class PlaceholderPage : public Page
{
    Q_OBJECT
public:
    explicit PlaceholderPage(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setLines(const QStringList &lines);
    QString title() const;

    void retranslate() override;

private:
    AppBar *m_bar = nullptr;
    QLabel *m_body = nullptr;
    QToolButton *m_back = nullptr;
};
