#include "widgets/updates/changelog_version_card.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/updates/changelog_card_header.h"
#include "widgets/updates/changelog_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct ChangelogCategoryStyle
{
    const char *icon;
    QColor color;
};

// Categories are matched by their exact label.
ChangelogCategoryStyle changelogCategoryStyle(const QString &label)
{
    if (label == QLatin1String("Security"))
        return {"shield", QColor(0xEF, 0x53, 0x50)};
    if (label == QLatin1String("Features"))
        return {"new_releases", QColor(0x66, 0xBB, 0x6A)};
    if (label == QLatin1String("Improvements"))
        return {"trending_up", QColor(0x42, 0xA5, 0xF5)};
    if (label == QLatin1String("Bug Fixes"))
        return {"bug_report", QColor(0xFF, 0xA7, 0x26)};
    return {"info", QColor(0x9E, 0x9E, 0x9E)};
}

QLabel *changelogLabel(const QString &text, const QColor &color, const QFont &font, QWidget *parent)
{
    QLabel *label = PlainText::label(text, parent);
    label->setFont(font);
    // A style sheet, not the palette: the card's style sheet would override the palette.
    label->setStyleSheet(QStringLiteral("color: rgba(%1,%2,%3,%4); background: transparent;")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
    label->setWordWrap(true);
    // Wrap rather than widen the card beyond a narrow window.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

ChangelogVersionCard::ChangelogVersionCard(const ChangelogVersion &entry, bool isLatest,
                                           QWidget *parent)
    : QFrame(parent)
{
    const QColor blue = QColor::fromRgb(Theme::accentBlue);
    const QColor white(Qt::white);
    const QColor dim(255, 255, 255, 150);
    setObjectName(QStringLiteral("changelogCard"));
    setStyleSheet(QStringLiteral("#changelogCard { background: #262A30; border-radius: 12px; "
                                 "border: %1px solid %2; }")
                      .arg(isLatest ? 2 : 1)
                      .arg(isLatest ? blue.name() : QStringLiteral("rgba(255,255,255,30)")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    const QString &version = entry.version;
    const QString build = QString::number(entry.buildNumber);
    const QString &title = entry.title;

    m_header = new ChangelogCardHeader(this);
    m_header->setAccessibleName(QStringLiteral("v") + version + QStringLiteral(" (Build ") + build
                                + QStringLiteral(") ") + title);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(8, 10, 8, 10);
    headerLayout->setSpacing(10);

    auto *badge = new QLabel(m_header);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(MaterialIcons::pixmap(isLatest ? QStringLiteral("new_releases")
                                                    : QStringLiteral("check_circle"),
                                           white, 20, 2.0));
    badge->setStyleSheet(
        isLatest ? QStringLiteral("background: %1; border-radius: 8px;").arg(blue.name())
                 : QStringLiteral("background: rgba(255,255,255,25); border-radius: 8px;"));
    headerLayout->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout();
    titleLine->setSpacing(8);
    QLabel *versionLabel = changelogLabel(QStringLiteral("v") + version, white,
                                          Theme::font(18.0 / 14.0, QFont::Bold), m_header);
    // The version itself is never cut; the build number wraps first.
    versionLabel->setWordWrap(false);
    versionLabel->setMinimumWidth(versionLabel->sizeHint().width());
    titleLine->addWidget(versionLabel);
    QLabel *buildLabel = changelogLabel(QStringLiteral("(Build ") + build + QLatin1Char(')'), dim,
                                        Theme::font(12.0 / 14.0), m_header);
    buildLabel->setMinimumWidth(0); // wraps between its two words at the most
    titleLine->addWidget(buildLabel);
    if (isLatest) {
        // A fixed text, the same in every language.
        QLabel *tag = changelogLabel(QStringLiteral("LATEST"), white,
                                     Theme::font(10.0 / 14.0, QFont::Bold), m_header);
        tag->setWordWrap(false);
        tag->setMinimumWidth(QFontMetrics(tag->font()).horizontalAdvance(tag->text()) + 16);
        tag->setStyleSheet(
            QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 1px 6px;")
                .arg(blue.name()));
        titleLine->addWidget(tag);
    }
    titleLine->addStretch();
    texts->addLayout(titleLine);
    texts->addWidget(changelogLabel(title, white, Theme::font(1.0), m_header));
    texts->addWidget(changelogLabel(ChangelogDialog::formatDate(entry.releaseDate), dim,
                                    Theme::font(12.0 / 14.0), m_header));
    headerLayout->addLayout(texts, 1);
    auto *chevron = new QLabel(m_header);
    chevron->setPixmap(MaterialIcons::pixmap(QStringLiteral("expand_more"), dim, 24, 2.0));
    headerLayout->addWidget(chevron, 0, Qt::AlignVCenter);
    for (QWidget *child : m_header->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_header);

    m_changes = new QWidget(this);
    auto *changesLayout = new QVBoxLayout(m_changes);
    changesLayout->setContentsMargins(16, 0, 16, 12);
    changesLayout->setSpacing(8);
    auto *divider = new QFrame(m_changes);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30);"));
    changesLayout->addWidget(divider);
    for (const ChangelogVersion::Category &category : entry.changes) {
        const QString &label = category.label;
        const ChangelogCategoryStyle style = changelogCategoryStyle(label);
        auto *row = new QHBoxLayout();
        row->setSpacing(8);
        auto *icon = new QLabel(m_changes);
        icon->setPixmap(
            MaterialIcons::pixmap(QString::fromLatin1(style.icon), style.color, 18, 2.0));
        icon->setFixedSize(18, 18);
        icon->setScaledContents(true);
        row->addWidget(icon);
        row->addWidget(changelogLabel(label, style.color, Theme::font(1.0, QFont::Bold), m_changes),
                       1);
        changesLayout->addLayout(row);
        for (const QString &item : category.items) {
            auto *line = new QHBoxLayout();
            line->setContentsMargins(26, 0, 0, 0);
            line->setSpacing(8);
            auto *bullet = new QFrame(m_changes);
            bullet->setFixedSize(5, 5);
            bullet->setStyleSheet(QStringLiteral("background: rgba(255,255,255,150);"));
            line->addWidget(bullet, 0, Qt::AlignTop);
            line->addWidget(changelogLabel(item, QColor(255, 255, 255, 220),
                                           Theme::font(13.0 / 14.0), m_changes),
                            1);
            changesLayout->addLayout(line);
        }
    }
    layout->addWidget(m_changes);
    m_changes->hide();
    connect(m_header, &ChangelogCardHeader::toggled, this, &ChangelogVersionCard::setExpanded);
}

bool ChangelogVersionCard::isExpanded() const
{
    return m_header->isChecked();
}

void ChangelogVersionCard::setExpanded(bool expanded)
{
    if (m_header->isChecked() != expanded)
        m_header->setChecked(expanded);
    m_changes->setVisible(expanded);
}
