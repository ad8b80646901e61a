#include "widgets/calls/calling_overlay.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

CallingOverlay::CallingOverlay(QString peerName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CallingOverlay"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(12);
    m_spinner = new ProgressRing(18, this);
    m_spinner->setColor(Qt::white);
    row->addWidget(m_spinner);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_calling = new QLabel(this);
    m_calling->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    texts->addWidget(m_calling);
    texts->addWidget(m_name);
    row->addLayout(texts, 1);
    m_cancel = MaterialIcons::toolButton(QStringLiteral("call_end"), QString(), Qt::white, this);
    m_cancel->setFixedSize(40, 40);
    m_cancel->setStyleSheet(
        QStringLiteral("QToolButton { background: #E53935; border: none; border-radius: 20px; }"));
    connect(m_cancel, &QToolButton::clicked, this, &CallingOverlay::cancelRequested);
    row->addWidget(m_cancel);
    setPeerName(peerName);
    retranslate();
}

void CallingOverlay::setPeerName(const QString &peerName)
{
    m_name->setText(peerName);
}

void CallingOverlay::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_calling->setText(texts ? texts->calling() : QStringLiteral("Anrufen..."));
    MaterialIcons::setToolTip(m_cancel, texts ? texts->cancel() : QStringLiteral("Abbrechen"));
}

void CallingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x15, 0x65, 0xC0));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
