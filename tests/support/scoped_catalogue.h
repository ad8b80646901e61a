#pragma once

#include <QString>

class AppLocalizations;

// Makes one language's catalogue current for the life of the object and puts back the one
// that was current before.
class ScopedCatalogue
{
public:
    explicit ScopedCatalogue(const QString &locale = QStringLiteral("de"));
    ~ScopedCatalogue();
    ScopedCatalogue(const ScopedCatalogue &) = delete;
    ScopedCatalogue &operator=(const ScopedCatalogue &) = delete;

    const AppLocalizations *texts() const;

private:
    QString m_previous;
};
