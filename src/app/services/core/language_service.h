#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The interface language: the user's saved choice and the current code that the whole UI
// follows. German until a supported choice is loaded or made. Codes are always one of the 28
// of AppLanguage, in lower case.
class LanguageService : public QObject
{
    Q_OBJECT
public:
    static LanguageService &instance();

    // Start-up step: reads the saved choice once; later calls do nothing.
    QCoro::Task<> load();
    // Switches to the code (German when it is none of the 28) and saves it.
    QCoro::Task<> setLanguage(QString code);

    QString currentCode() const { return m_current; }
    // The saved choice; nothing while the user has not chosen a language.
    std::optional<QString> savedCode() const { return m_saved; }
    bool isLoaded() const { return m_loaded; }

    // Forgets the loaded state and the choice; for tests only.
    void resetForTests();

Q_SIGNALS:
    // The current language changed to another one.
    void localeChanged(const QString &code);

private:
    LanguageService() = default;

    void apply(const QString &code);

    std::optional<QString> m_saved;
    bool m_loaded = false;
    QString m_current = QStringLiteral("de");
};
