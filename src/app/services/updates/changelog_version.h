#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One release of the version history as its card shows it: the version, build number, date and
// title, and the changes grouped by category.
struct ChangelogVersion
{
    struct Category
    {
        QString label;
        QStringList items;
    };

    QString version;
    qint64 buildNumber = 0;
    QString releaseDate;
    QString title;
    QList<Category> changes;

    // A release entry the card can show: "version", "release_date" and "title" texts,
    // "build_number" a whole number, "changes" a list of objects with a "category" text and
    // "items" texts. Nothing for any other entry (the list shows a placeholder for it).
    static std::optional<ChangelogVersion> read(const nlohmann::ordered_json &entry);
};
