#include "widgets/onboarding/diagnostic_consent_dialog.h"

#include "l10n/app_localizations.h"
#include "services/diagnostics/diagnostic_consent_store.h"
#include "services/diagnostics/diagnostic_service.h"
#include "utils/coro/detach.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr QRgb kConsentLightBlue = 0xFFE3F2FD;
constexpr QRgb kConsentAvatarBlue = 0xFF1976D2;
constexpr QRgb kConsentGreen = 0xFF1B5E20;
constexpr QRgb kConsentGrey = 0xFF616161;
constexpr QRgb kConsentSendsBlue = 0xFF1976D2;
constexpr int kConsentAvatarSize = 56;
constexpr int kConsentSendsCount = 9;
constexpr int kConsentNeverCount = 7;
constexpr int kConsentTechCount = 3;

QString consentRgba(const QColor &color, qreal alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

QLabel *consentTextLabel()
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPixmap consentAvatarPixmap(qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(kConsentAvatarSize, kConsentAvatarSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kConsentLightBlue));
    painter.drawEllipse(QRectF(0, 0, kConsentAvatarSize, kConsentAvatarSize));
    const qreal inset = kConsentAvatarSize * 0.2;
    MaterialIcons::paint(
        painter,
        QRectF(inset, inset, kConsentAvatarSize - 2 * inset, kConsentAvatarSize - 2 * inset),
        QStringLiteral("accessible"), QColor(kConsentAvatarBlue));
    return pixmap;
}

} // namespace

DiagnosticConsentDialog::DiagnosticConsentDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("DiagnosticConsentDialog"));
    setMaximumSize(maxWidth, maxHeight);
    setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    scroll->setWidget(content);
    // The card's rounded surface shows through (setWidget turns the fill on).
    content->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_content = content;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    column->addWidget(mascotAndBubble());
    column->addSpacing(8);
    m_yes = option(QColor(kConsentGreen), QStringLiteral("check_circle"));
    m_no = option(QColor(kConsentGrey), QStringLiteral("cancel"));
    m_tellMore = option(Theme::scheme().primary, QStringLiteral("help_outline"));
    column->addWidget(m_yes);
    column->addWidget(m_no);
    column->addWidget(m_tellMore);
    m_transparency = transparency();
    m_transparency->hide();
    column->addWidget(m_transparency);
    column->addStretch();

    connect(m_yes, &QPushButton::clicked, this, [this] { auto answer = handleResponse(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { auto answer = handleResponse(false); });
    connect(m_tellMore, &QPushButton::clicked, this, &DiagnosticConsentDialog::toggleExpanded);

    // The assistant arrives first, then the bubble, then the answers one after another.
    Animations::slideIn(m_avatar, QPointF(-1.0, 0), 500ms);
    Animations::fadeIn(m_avatar, 500ms);
    Animations::fadeIn(m_bubble, 300ms, 300ms);
    int delay = 600;
    for (QPushButton *button : {m_yes, m_no, m_tellMore}) {
        Animations::fadeIn(button, 300ms, std::chrono::milliseconds(delay));
        Animations::slideIn(button, QPointF(0, 0.3), 300ms, std::chrono::milliseconds(delay));
        delay += 200;
    }
    retranslate();
}

QWidget *DiagnosticConsentDialog::mascotAndBubble()
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *avatar = new QLabel();
    avatar->setPixmap(consentAvatarPixmap(devicePixelRatioF()));
    avatar->setFixedSize(kConsentAvatarSize, kConsentAvatarSize);
    m_avatar = avatar;
    layout->addWidget(avatar, 0, Qt::AlignTop);

    m_bubble = new QFrame();
    m_bubble->setObjectName(QStringLiteral("DiagnosticConsentBubble"));
    auto *bubble = new QVBoxLayout(m_bubble);
    bubble->setContentsMargins(16, 12, 16, 12);
    bubble->setSpacing(6);
    m_greeting = consentTextLabel();
    m_greeting->setFont(Theme::font(1.0, QFont::Bold));
    m_ask = consentTextLabel();
    // The assistant signs with its name, the same in every language.
    auto *signature = consentTextLabel();
    signature->setText(QStringLiteral("— Tovik"));
    signature->setFont(Theme::font(12.0 / 14.0));
    signature->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    bubble->addWidget(m_greeting);
    bubble->addWidget(m_ask);
    bubble->addWidget(signature);
    layout->addWidget(m_bubble, 1);
    updateBubbleShape();
    return row;
}

void DiagnosticConsentDialog::updateBubbleShape()
{
    // The corner next to the avatar is nearly square, as a speech bubble points to its speaker.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_bubble->setStyleSheet(
        QStringLiteral("#DiagnosticConsentBubble { background-color: %1; "
                       "border-top-left-radius: %2px; border-top-right-radius: %3px; "
                       "border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; "
                       "}")
            .arg(QColor(kConsentLightBlue).name())
            .arg(rtl ? 16 : 4)
            .arg(rtl ? 4 : 16));
}

QPushButton *DiagnosticConsentDialog::option(const QColor &color, const QString &icon)
{
    auto *button = new QPushButton();
    button->setIcon(MaterialIcons::icon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(1.0, QFont::Medium));
    button->setMinimumHeight(48);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: %2; "
                                         "border: 1px solid %3; border-radius: 12px; "
                                         "padding: 12px 16px; text-align: left; }"
                                         "QPushButton:hover { background-color: %4; }"
                                         "QPushButton:focus { border: 2px solid %1; }")
                              .arg(color.name(), consentRgba(color, 0.08), consentRgba(color, 0.4),
                                   consentRgba(color, 0.14)));
    return button;
}

QFrame *DiagnosticConsentDialog::transparencySection(const QColor &color, const QString &markerIcon,
                                                     int itemCount, TransparencyBox &box)
{
    auto *frame = new QFrame();
    frame->setObjectName(QStringLiteral("DiagnosticConsentBox"));
    frame->setStyleSheet(QStringLiteral("#DiagnosticConsentBox { background-color: %1; "
                                        "border: 1px solid %2; border-radius: 12px; }")
                             .arg(consentRgba(color, 0.06), consentRgba(color, 0.3)));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    box.header = consentTextLabel();
    box.header->setFont(Theme::font(1.0, QFont::Bold));
    QPalette headerPalette = box.header->palette();
    headerPalette.setColor(QPalette::WindowText, color);
    box.header->setPalette(headerPalette);
    layout->addWidget(box.header);
    const QPixmap marker = MaterialIcons::pixmap(markerIcon, color, 16, devicePixelRatioF());
    for (int i = 0; i < itemCount; ++i) {
        auto *row = new QHBoxLayout();
        row->setSpacing(8);
        auto *icon = new QLabel();
        icon->setPixmap(marker);
        icon->setFixedSize(16, 16);
        auto *text = consentTextLabel();
        text->setFont(Theme::font(13.0 / 14.0));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        layout->addLayout(row);
        box.items.append(text);
    }
    return frame;
}

QWidget *DiagnosticConsentDialog::transparency()
{
    auto *section = new QWidget();
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(transparencySection(QColor(kConsentSendsBlue), QStringLiteral("check"),
                                          kConsentSendsCount, m_sends));
    layout->addWidget(transparencySection(QColor(kConsentGreen), QStringLiteral("close"),
                                          kConsentNeverCount, m_never));
    layout->addWidget(transparencySection(QColor(kConsentGrey), QStringLiteral("info_outline"),
                                          kConsentTechCount, m_tech));
    return section;
}

QSize DiagnosticConsentDialog::sizeHint() const
{
    return QSize(maxWidth, heightForWidth(maxWidth));
}

int DiagnosticConsentDialog::heightForWidth(int width) const
{
    QLayout *layout = m_content->layout();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    return std::min(maxHeight, height);
}

void DiagnosticConsentDialog::toggleExpanded()
{
    m_expanded = !m_expanded;
    m_tellMore->setIcon(MaterialIcons::icon(m_expanded ? QStringLiteral("expand_less")
                                                       : QStringLiteral("help_outline"),
                                            Theme::scheme().primary, 24));
    // The card grows or shrinks with the section.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    if (m_expanded) {
        m_transparency->show();
        Animations::fadeIn(m_transparency, 300ms);
        return;
    }
    if (!Animations::enabled()) {
        m_transparency->hide();
        return;
    }
    QAbstractAnimation *fade = Animations::fadeOut(m_transparency, 300ms);
    QPointer<QWidget> section(m_transparency);
    connect(fade, &QAbstractAnimation::finished, this, [this, section] {
        // Opened again while fading out: stays.
        if (section && !m_expanded)
            section->hide();
    });
}

void DiagnosticConsentDialog::retranslate()
{
    updateBubbleShape();
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setAccessibleName(l10n->tovikDiagnosticGreeting());
    setAccessibleDescription(l10n->tovikDiagnosticAsk());
    m_greeting->setText(l10n->tovikDiagnosticGreeting());
    m_ask->setText(l10n->tovikDiagnosticAsk());
    m_yes->setText(l10n->tovikDiagnosticYes());
    m_no->setText(l10n->tovikDiagnosticNo());
    m_tellMore->setText(l10n->tovikDiagnosticTellMore());
    m_sends.header->setText(l10n->tovikDiagnosticSendsHeader());
    const QString sends[kConsentSendsCount] = {
        l10n->tovikDiagnosticSends1(), l10n->tovikDiagnosticSends2(), l10n->tovikDiagnosticSends3(),
        l10n->tovikDiagnosticSends4(), l10n->tovikDiagnosticSends5(), l10n->tovikDiagnosticSends6(),
        l10n->tovikDiagnosticSends7(), l10n->tovikDiagnosticSends8(), l10n->tovikDiagnosticSends9(),
    };
    for (int i = 0; i < kConsentSendsCount; ++i)
        m_sends.items[i]->setText(sends[i]);
    m_never.header->setText(l10n->tovikDiagnosticNeverHeader());
    const QString never[kConsentNeverCount] = {
        l10n->tovikDiagnosticNever1(), l10n->tovikDiagnosticNever2(), l10n->tovikDiagnosticNever3(),
        l10n->tovikDiagnosticNever4(), l10n->tovikDiagnosticNever5(), l10n->tovikDiagnosticNever6(),
        l10n->tovikDiagnosticNever7(),
    };
    for (int i = 0; i < kConsentNeverCount; ++i)
        m_never.items[i]->setText(never[i]);
    m_tech.header->setText(l10n->tovikDiagnosticTechHeader());
    const QString tech[kConsentTechCount] = {
        l10n->tovikDiagnosticTech1(),
        l10n->tovikDiagnosticTech2(),
        l10n->tovikDiagnosticTech3(),
    };
    for (int i = 0; i < kConsentTechCount; ++i)
        m_tech.items[i]->setText(tech[i]);
}

QCoro::Task<> DiagnosticConsentDialog::handleResponse(bool answer)
{
    // One answer at a time: a second tap while the first is being stored changes nothing.
    if (m_answering)
        co_return;
    m_answering = true;
    QPointer<DiagnosticConsentDialog> self(this);
    StillShown shown(this);
    const ServiceAnswer<void> stored = co_await DiagnosticConsentStore::store(answer);
    if (!stored) {
        // Not stored: the dialog stays open and a later tap tries again.
        if (self)
            m_answering = false;
        co_return;
    }
    if (answer)
        detach(DiagnosticService::instance().start(), "Diagnostic");
    if (shown)
        done(answer ? 1 : 0);
}
