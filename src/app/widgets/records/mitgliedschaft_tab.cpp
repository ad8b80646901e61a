#include "widgets/records/mitgliedschaft_tab.h"

#include "l10n/app_localizations.h"
#include "services/api/member_status.h"
#include "services/core/user_friendly_error.h"
#include "services/records/records_service.h"
#include "utils/coro/detach.h"
#include "utils/iso_date_time.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb kRowGrey = 0xFF757575;
constexpr QRgb kLabelGrey = 0xFF757575;

enum MembershipRow {
    StatusRow,
    NumberRow,
    RoleRow,
    TypeRow,
    PaymentRow,
    RegisteredRow,
    LastLoginRow,
    SinceRow,
    RowCount,
};

const char *const kRowIcons[RowCount] = {"circle", "badge",          "person",
                                         "group",  "payment",        "app_registration",
                                         "login",  "card_membership"};

// Missing and empty alike: only a value with text counts.
bool membershipGiven(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

QString membershipDate(const std::optional<QString> &text, QStringView pattern)
{
    return IsoDateTime::formatText(text.value_or(QString()), pattern, IsoDateTime::Shown::Utc);
}

} // namespace

MitgliedschaftTab::MitgliedschaftTab(QString mitgliedernummer, QWidget *parent)
    : QWidget(parent)
    , m_mitgliedernummer(std::move(mitgliedernummer))
{
    setObjectName(QStringLiteral("MitgliedschaftTab"));
    const LoadStateView::ScrollingColumn body = LoadStateView::fillWithScrollingColumn(this);
    m_body = body.view;
    QWidget *content = body.content;
    QVBoxLayout *column = body.column;

    auto *card = new RoundedPanel(content);
    card->setFill(palette().color(QPalette::Base));
    card->setBorder(Theme::scheme().outlineVariant, 1.0);
    card->setRadius(16);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (int row = 0; row < RowCount; ++row) {
        if (row > 0) {
            // Thin dividers that start past the icons.
            auto *divider = new QFrame(card);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(0,0,0,20);"));
            auto *indent = new QHBoxLayout();
            indent->setContentsMargins(56, 0, 0, 0);
            indent->addWidget(divider);
            rows->addLayout(indent);
        }
        auto *line = new QHBoxLayout();
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(16);
        auto *icon = new QLabel(card);
        icon->setFixedSize(22, 22);
        icon->setScaledContents(true);
        icon->setPixmap(MaterialIcons::pixmap(QString::fromLatin1(kRowIcons[row]),
                                              QColor::fromRgb(Theme::accentBlue), 22, 2.0));
        if (row == StatusRow)
            m_statusIcon = icon;
        line->addWidget(icon);
        RowWidgets widgets;
        widgets.label = new QLabel(card);
        widgets.label->setFont(Theme::font(12.0 / 14.0));
        QPalette labelPalette = widgets.label->palette();
        labelPalette.setColor(QPalette::WindowText, QColor::fromRgb(kLabelGrey));
        widgets.label->setPalette(labelPalette);
        line->addWidget(widgets.label);
        if (row == StatusRow) {
            m_status = new Pill(QString(), card);
            m_status->setFont(Theme::font(12.0 / 14.0, QFont::Bold));
            line->addStretch(1);
            line->addWidget(m_status);
        } else {
            widgets.value = new ElidedLabel(QString(), card);
            widgets.value->setMaxLines(1);
            widgets.value->setAlignment(Qt::AlignTrailing);
            widgets.value->setFont(Theme::font(1.0, QFont::DemiBold));
            widgets.value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            line->addWidget(widgets.value, 1);
        }
        rows->addLayout(line);
        m_rows.append(widgets);
        m_grey.append(false);
    }
    column->addWidget(card);
    column->addStretch();
    connect(m_body, &LoadStateView::retryRequested, this,
            [this] { detach(loadProfile(), "MEMBERSHIP"); });

    retranslate();
    detach(loadProfile(), "MEMBERSHIP");
}

QString MitgliedschaftTab::roleLabel(const AppLocalizations &l10n,
                                     const std::optional<QString> &role)
{
    if (!membershipGiven(role))
        return l10n.unknownValue();
    if (*role == QLatin1String("mitglied"))
        return l10n.roleMitglied();
    if (*role == QLatin1String("vorsitzer"))
        return l10n.roleVorsitzer();
    if (*role == QLatin1String("schatzmeister"))
        return l10n.roleSchatzmeister();
    if (*role == QLatin1String("kassierer"))
        return l10n.roleKassierer();
    // The founding member's code is spelt without the "ue" of its label.
    if (*role == QLatin1String("mitgliedergrunder"))
        return l10n.roleMitgliedergruender();
    return *role;
}

QString MitgliedschaftTab::mitgliedsartLabel(const AppLocalizations &l10n,
                                             const std::optional<QString> &code)
{
    if (code == QStringLiteral("ordentlich"))
        return l10n.memberType_ordentlich();
    if (code == QStringLiteral("foerdermitglied"))
        return l10n.memberType_foerder();
    if (code == QStringLiteral("ehrenmitglied"))
        return l10n.memberType_ehren();
    return l10n.memberTypeNotSet();
}

QString MitgliedschaftTab::zahlungsmethodeLabel(const AppLocalizations &l10n,
                                                const std::optional<QString> &code)
{
    if (code == QStringLiteral("ueberweisung"))
        return l10n.payMethod_ueberweisung();
    if (code == QStringLiteral("sepa_lastschrift"))
        return l10n.payMethodSepa();
    if (code == QStringLiteral("dauerauftrag"))
        return l10n.payMethod_dauerauftrag();
    return l10n.memberTypeNotSet();
}

QList<MitgliedschaftTab::Row> MitgliedschaftTab::rows() const
{
    QList<Row> shown;
    for (int row = 0; row < RowCount; ++row) {
        const RowWidgets &widgets = m_rows.at(row);
        shown.append(Row{widgets.label->text(),
                         row == StatusRow ? m_status->text() : widgets.value->text(),
                         m_grey.at(row)});
    }
    return shown;
}

void MitgliedschaftTab::setValue(int row, const QString &value, bool grey)
{
    m_grey[row] = grey;
    ElidedLabel *label = m_rows.at(row).value;
    label->setText(value);
    QPalette valuePalette = palette();
    if (grey)
        valuePalette.setColor(QPalette::WindowText, QColor::fromRgb(kRowGrey));
    label->setPalette(valuePalette);
}

void MitgliedschaftTab::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    const QString labels[RowCount] = {
        l10n->labelStatus(),     l10n->labelMemberNumber(),  l10n->labelRole(),
        l10n->labelMemberType(), l10n->labelPaymentMethod(), l10n->labelRegisteredOn(),
        l10n->labelLastLogin(),  l10n->labelMemberSince(),
    };
    for (int row = 0; row < RowCount; ++row)
        m_rows.at(row).label->setText(labels[row]);

    const MitgliedProfile &p = m_profile;
    // The status chip: the label in bold in the status colour, on that colour at 12 %.
    const QColor statusColor = MemberStatus::color(p.status);
    QColor statusGround = statusColor;
    statusGround.setAlphaF(0.12f);
    m_status->setText(MemberStatus::label(*l10n, p.status));
    m_status->setColors(statusGround, statusColor);
    m_statusIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("circle"), statusColor, 22, 2.0));
    m_grey[StatusRow] = statusColor == QColor::fromRgb(MemberStatus::unknownColor);

    setValue(NumberRow, p.mitgliedernummer.value_or(QString()), false);
    setValue(RoleRow, roleLabel(*l10n, p.role), false);
    // Only a missing or empty code greys the fallback; an unknown one shows it normally.
    setValue(TypeRow, mitgliedsartLabel(*l10n, p.mitgliedsart), !membershipGiven(p.mitgliedsart));
    setValue(PaymentRow, zahlungsmethodeLabel(*l10n, p.zahlungsmethode),
             !membershipGiven(p.zahlungsmethode));
    if (membershipGiven(p.createdAt))
        setValue(RegisteredRow, membershipDate(p.createdAt, u"dd.MM.yyyy"), false);
    else
        setValue(RegisteredRow, QStringLiteral("-"), false);
    if (membershipGiven(p.lastLogin))
        setValue(LastLoginRow, membershipDate(p.lastLogin, u"dd.MM.yyyy HH:mm"), false);
    else
        setValue(LastLoginRow, l10n->neverLoggedIn(), true);
    if (membershipGiven(p.mitgliedschaftDatum))
        setValue(SinceRow, membershipDate(p.mitgliedschaftDatum, u"dd.MM.yyyy"), false);
    else
        setValue(SinceRow, l10n->notActivatedYet(), true);
}

void MitgliedschaftTab::showState()
{
    if (m_isLoading)
        m_body->showLoading();
    else if (m_error)
        m_body->showError(*m_error);
    else
        m_body->showContent();
    retranslate();
}

QCoro::Task<> MitgliedschaftTab::loadProfile()
{
    StillShown shown(this);
    m_isLoading = true;
    m_error.reset();
    showState();

    const ServiceAnswer<MitgliedProfile> answer =
        co_await RecordsService::instance().loadProfile(m_mitgliedernummer);
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    m_isLoading = false;
    if (!answer) {
        m_error = failureText(l10n, answer.failure(), QStringLiteral("MEMBERSHIP"),
                              l10n ? l10n->errorLoading() : QStringLiteral("Fehler beim Laden"));
    } else {
        // A failed load later keeps this profile in memory but shows the error.
        m_profile = answer.value();
    }
    showState();
}
