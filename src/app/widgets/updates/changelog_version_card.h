#pragma once

#include <QFrame>

#include <nlohmann/json.hpp>

class ChangelogCardHeader;

// One release of the version history: a collapsed card (badge, "v" and version, build
// number, for the latest release a "LATEST" tag, the title and the date) that expands on a
// click to the release's changes, grouped by category.
class ChangelogVersionCard : public QFrame
{
    Q_OBJECT
public:
    // `entry` must have passed isValidEntry.
    ChangelogVersionCard(const nlohmann::ordered_json &entry, bool isLatest,
                         QWidget *parent = nullptr);

    // A release entry the card can show: "version", "release_date" and "title" texts,
    // "build_number" a whole number, "changes" a list of objects with a "category" text and
    // "items" texts.
    static bool isValidEntry(const nlohmann::ordered_json &entry);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    ChangelogCardHeader *header() const { return m_header; }

private:
    ChangelogCardHeader *m_header = nullptr;
    QWidget *m_changes = nullptr;
};
