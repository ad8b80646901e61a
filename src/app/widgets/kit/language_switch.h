#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Switches the open UI to another language in place: sets the layout direction (right to
// left for Arabic), installs Qt's own texts of the language (QtTranslation) and re-runs
// retranslate() on every Retranslatable widget of every window, parents before children: open
// pages, dialogs and their parts change language without being rebuilt. The message catalogue must
// have switched to the new table before apply() runs; connect the catalogue's change signal to
// apply().
class LanguageSwitch : public QObject
{
    Q_OBJECT
public:
    static LanguageSwitch &instance();

    // `code` is a language code such as "de" or "ar" (lower-cased here).
    void apply(const QString &code);
    QString currentCode() const { return m_code; }

    static bool isRightToLeft(const QString &code);
    // Re-runs retranslate() on every Retranslatable widget of every top-level window.
    static void retranslateAll();
    // The same for one widget tree.
    static void retranslateTree(QWidget *root);

Q_SIGNALS:
    void languageApplied(const QString &code);

private:
    LanguageSwitch() = default;

    QString m_code = QStringLiteral("de");
};
