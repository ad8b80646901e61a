#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The interface language: the saved choice and the current code that the whole UI follows.
class LanguageService : public QObject
{
    Q_OBJECT
public:
    static LanguageService &instance();

    QCoro::Task<> load();
    QCoro::Task<> setLanguage(const QString &code);

    QString currentCode() const { return m_current; }
    std::optional<QString> savedCode() const { return m_saved; }

Q_SIGNALS:
    void localeChanged(const QString &code);

private:
    LanguageService() = default;

    QString m_current = QStringLiteral("de");
    std::optional<QString> m_saved;
};
