#pragma once

#include "services/updates/changelog_version.h"

#include <QFrame>

class ChangelogCardHeader;

// One release of the version history: a collapsed card (badge, "v" and version, build
// number, for the latest release a "LATEST" tag, the title and the date) that expands on a
// click to the release's changes, grouped by category.
class ChangelogVersionCard : public QFrame
{
    Q_OBJECT
public:
    ChangelogVersionCard(const ChangelogVersion &entry, bool isLatest, QWidget *parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    ChangelogCardHeader *header() const { return m_header; }

private:
    ChangelogCardHeader *m_header = nullptr;
    QWidget *m_changes = nullptr;
};
