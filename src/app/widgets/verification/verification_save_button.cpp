/*
 * Puts a save button and a progress ring in one widget and swaps the icon for the ring while a
 * save runs.
 */
#include "widgets/verification/verification_save_button.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/theme.h"

VerificationSaveButton::VerificationSaveButton(QWidget *parent)
    : QPushButton(parent)
{
    Theme::styleButton(this, Theme::ButtonRole::Filled);
    setIcon(MaterialIcons::icon(QStringLiteral("save"), Qt::white, 20));
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ring = new ProgressRing(18, this);
    m_ring->setColor(Qt::white);
    m_ring->hide();
    retranslate();
}

void VerificationSaveButton::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    // A disabled button emits no clicked, so a second save cannot start from here while one runs.
    setEnabled(!saving);
    setIcon(saving ? QIcon() : MaterialIcons::icon(QStringLiteral("save"), Qt::white, 20));
    m_ring->setVisible(saving);
}

void VerificationSaveButton::retranslate()
{
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        setText(l10n->save());
}

void VerificationSaveButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    const QSize ring = m_ring->sizeHint();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // The ring sits 8 left of the centred text: with width 300, text 60 and a ring of 18, x is 120
    // - 18 - 8 = 94.
    m_ring->setGeometry((width() - textWidth) / 2 - ring.width() - 8,
                        (height() - ring.height()) / 2, ring.width(), ring.height());
}
