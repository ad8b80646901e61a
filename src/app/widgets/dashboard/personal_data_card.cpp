/*
 * Lays out the panel once in the constructor with empty labels, then lets retranslate fill in the
 * words, so a change of language needs only retranslate and leaves the layout alone. The button's
 * click goes straight out as editRequested.
 */
#include "widgets/dashboard/personal_data_card.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PersonalDataCard::PersonalDataCard(QWidget *parent)
    : RoundedPanel(parent)
{
    setObjectName(QStringLiteral("PersonalDataCard"));
    setFill(palette().color(QPalette::Base));
    setRadius(16);
    setShadow(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *row = new QHBoxLayout();
    row->setSpacing(16);
    auto *icon = new QLabel(this);
    // The fixed size and the scaled contents together keep the icon 28 pixels square, whatever
    // pixel size the pixmap has.
    icon->setFixedSize(28, 28);
    icon->setScaledContents(true);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("person"),
                                          QColor::fromRgb(Theme::accentBlue), 28, 2.0));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = PlainText::label(QString(), this);
    m_title->setFont(Theme::font(16.0 / 14.0, QFont::Bold));
    texts->addWidget(m_title);
    m_subtitle = PlainText::label(QString(), this);
    m_subtitle->setWordWrap(true);
    QPalette grey = m_subtitle->palette();
    grey.setColor(QPalette::WindowText, QColor::fromRgb(0xFF757575));
    m_subtitle->setPalette(grey);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    column->addLayout(row);

    m_edit = new QPushButton(this);
    Theme::styleButton(m_edit, Theme::ButtonRole::Filled);
    m_edit->setIcon(MaterialIcons::icon(QStringLiteral("edit"), Qt::white, 18));
    m_edit->setMinimumHeight(44);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_edit, &QPushButton::clicked, this, &PersonalDataCard::editRequested);
    column->addWidget(m_edit);
    // Comes last because it writes to both labels and the button, which must exist by then.
    retranslate();
}

// Without localizations it returns early and the texts stay as they were. The accessible name is
// set along with the button's text so that both change language together.
void PersonalDataCard::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    PlainText::set(m_title, l10n->personalData());
    PlainText::set(m_subtitle, l10n->personalDataSubtitle());
    m_edit->setText(l10n->refresh());
    m_edit->setAccessibleName(l10n->refresh());
}
