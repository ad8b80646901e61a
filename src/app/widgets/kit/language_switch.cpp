#include "widgets/kit/language_switch.h"

#include "l10n/qt_translation.h"
#include "widgets/kit/retranslatable.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

LanguageSwitch &LanguageSwitch::instance()
{
    static LanguageSwitch languageSwitch;
    return languageSwitch;
}

void LanguageSwitch::apply(const QString &code)
{
    m_code = code.toLower();
    const Qt::LayoutDirection direction = isRightToLeft(m_code) ? Qt::RightToLeft : Qt::LeftToRight;
    // Widgets without a direction of their own follow the application's, open ones at once.
    // Open widgets take it at once, so the retranslate() calls below see the new direction.
    if (QGuiApplication::layoutDirection() != direction)
        QGuiApplication::setLayoutDirection(direction);
    // Qt's own texts (file dialog, standard buttons) follow where Qt has the language.
    QtTranslation::load(m_code);
    retranslateAll();
    Q_EMIT languageApplied(m_code);
}

bool LanguageSwitch::isRightToLeft(const QString &code)
{
    // Of the app's 28 languages only Arabic is written right to left.
    return code.compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0;
}

void LanguageSwitch::retranslateAll()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget> &window : windows) {
        if (window)
            retranslateTree(window);
    }
}

void LanguageSwitch::retranslateTree(QWidget *root)
{
    if (auto *target = dynamic_cast<Retranslatable *>(root))
        target->retranslate();
    // Depth first, parents before children. The list is taken before any retranslate() runs:
    // children created meanwhile start in the new language anyway, and children deleted
    // meanwhile are skipped.
    QList<QPointer<QWidget>> descendants;
    for (QWidget *child : root->findChildren<QWidget *>())
        descendants.append(child);
    for (const QPointer<QWidget> &child : descendants) {
        if (auto *target = dynamic_cast<Retranslatable *>(child.data()))
            target->retranslate();
    }
}
