#include "widgets/signin/login_tab.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QValidator>

namespace {
constexpr int kLoginButtonHeight = 56;
const QColor kLoginFieldErrorColor(0xFF, 0xCD, 0xD2);

bool loginTabIsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool loginTabIsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QFont loginTabFieldFont(qreal scale, qreal spacing)
{
    QFont font = Theme::font(scale, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

void loginTabInk(QLineEdit *field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, QColor(0x0D, 0x47, 0xA1));
    palette.setColor(QPalette::PlaceholderText, QColor(0x5C, 0x6F, 0x8F));
    field->setPalette(palette);
}

QString loginTabFieldStyle()
{
    // The text's colour comes from the palette (loginTabInk): a sheet's colour would give the
    // hint "12345" half of it, too faint to read.
    return QStringLiteral("QLineEdit { background: white; border: 1px solid "
                          "rgba(255,255,255,0.6); border-radius: 12px; padding: 10px 12px; }"
                          "QLineEdit:focus { border: 2px solid #4A90D9; }");
}
} // namespace

// Lets only the letters A-Z and a-z through, upper-cases them and keeps at most one. The
// field takes the corrected text, so a pasted "7a" becomes "A" and "ß" is refused.
class LoginTab::LetterValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        for (const QChar c : input) {
            if (loginTabIsAsciiLetter(c))
                kept.append(c.toUpper());
        }
        kept.truncate(1);
        input = kept;
        pos = std::min(pos, int(input.size()));
        return input.isEmpty() ? Intermediate : Acceptable;
    }
};

// Digits only, then at most five: a pasted "12-345 678" keeps "12345".
class LoginTab::DigitsValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        for (const QChar c : input) {
            if (loginTabIsAsciiDigit(c))
                kept.append(c);
        }
        kept.truncate(5);
        input = kept;
        pos = std::min(pos, int(input.size()));
        return input.size() == 5 ? Acceptable : Intermediate;
    }
};

LoginTab::LoginTab(const QString &memberNumber, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The page's current error, above the fields.
    m_messageBox = new RoundedPanel(this);
    m_messageBox->setObjectName(QStringLiteral("LoginErrorBox"));
    m_messageBox->setFill(QColor(0xE5, 0x39, 0x35, 0x38));
    m_messageBox->setBorder(QColor(0xEF, 0x9A, 0x9A, 0x99));
    m_messageBox->setRadius(12);
    auto *messageRow = new QHBoxLayout(m_messageBox);
    messageRow->setContentsMargins(12, 10, 12, 10);
    messageRow->setSpacing(10);
    auto *messageIcon = new QLabel(m_messageBox);
    messageIcon->setPixmap(MaterialIcons::pixmap(
        QStringLiteral("error_outline"), QColor(0xFF, 0x8A, 0x80), 22, devicePixelRatioF()));
    messageIcon->setAlignment(Qt::AlignTop);
    m_messageText = PlainText::label(QString(), m_messageBox);
    m_messageText->setWordWrap(true);
    m_messageText->setFont(Theme::font(1.0, QFont::Medium));
    m_messageText->setStyleSheet(QStringLiteral("color: white;"));
    messageRow->addWidget(messageIcon, 0, Qt::AlignTop);
    messageRow->addWidget(m_messageText, 1);
    m_messageBox->hide();
    column->addWidget(m_messageBox);

    // The letter and the digits side by side, aligned at the top so an error under one field
    // does not shift the other.
    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    auto *letterColumn = new QVBoxLayout();
    letterColumn->setSpacing(4);
    m_digitsCaption = new QLabel(this);
    m_digitsCaption->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    m_digitsCaption->setStyleSheet(QStringLiteral("color: white;"));
    // An empty caption over the letter keeps both fields on one line.
    auto *letterCaption = new QLabel(QStringLiteral(" "), this);
    letterCaption->setFont(m_digitsCaption->font());
    letterColumn->addWidget(letterCaption);
    m_letter = new QLineEdit(this);
    m_letter->setObjectName(QStringLiteral("LoginLetterField"));
    m_letter->setValidator(new LetterValidator(m_letter));
    m_letter->setAlignment(Qt::AlignCenter);
    m_letter->setFont(loginTabFieldFont(24.0 / 14.0, 2));
    m_letter->setFixedWidth(72);
    m_letter->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    m_letter->setStyleSheet(loginTabFieldStyle());
    loginTabInk(m_letter);
    letterColumn->addWidget(m_letter);
    m_letterError = PlainText::label(QString(), this);
    m_letterError->setAlignment(Qt::AlignCenter);
    Theme::setOnBrandChip(m_letterError, kLoginFieldErrorColor);
    m_letterError->hide();
    letterColumn->addWidget(m_letterError);
    letterColumn->addStretch();

    auto *digitsColumn = new QVBoxLayout();
    digitsColumn->setSpacing(4);
    digitsColumn->addWidget(m_digitsCaption);
    m_digits = new QLineEdit(this);
    m_digits->setObjectName(QStringLiteral("LoginDigitsField"));
    m_digits->setValidator(new DigitsValidator(m_digits));
    m_digits->setFont(loginTabFieldFont(22.0 / 14.0, 6));
    m_digits->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_digits->setStyleSheet(loginTabFieldStyle());
    loginTabInk(m_digits);
    digitsColumn->addWidget(m_digits);
    m_digitsErrorLabel = PlainText::label(QString(), this);
    m_digitsErrorLabel->setWordWrap(true);
    Theme::setOnBrandChip(m_digitsErrorLabel, kLoginFieldErrorColor);
    m_digitsErrorLabel->hide();
    digitsColumn->addWidget(m_digitsErrorLabel);
    digitsColumn->addStretch();

    row->addLayout(letterColumn);
    row->addLayout(digitsColumn, 1);
    column->addLayout(row);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("LoginButton"));
    Theme::styleButton(m_button, Theme::ButtonRole::Filled);
    m_button->setFixedHeight(kLoginButtonHeight);
    m_button->setIconSize(QSize(22, 22));
    m_spinner = new ProgressRing(22, m_button);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    auto *spinnerLayout = new QHBoxLayout(m_button);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_button);
    column->addStretch();

    // Initial values from the page's number; anything else keeps "M" and no digits.
    static const QRegularExpression numberPattern(QStringLiteral("^([A-Za-z])(\\d{1,5})$"));
    const auto match = numberPattern.match(memberNumber);
    m_letter->setText(match.hasMatch() ? match.captured(1).toUpper() : QStringLiteral("M"));
    m_digits->setText(match.hasMatch() ? match.captured(2) : QString());

    connect(m_letter, &QLineEdit::textEdited, this, &LoginTab::onLetterEdited);
    connect(m_letter, &QLineEdit::textChanged, this, &LoginTab::clearResolvedErrors);
    connect(m_digits, &QLineEdit::textChanged, this, &LoginTab::onDigitsChanged);
    // Enter and Return are the page's shortcut (it calls submit), whatever has the focus.
    connect(m_button, &QPushButton::clicked, this, &LoginTab::submit);

    setTabOrder(m_letter, m_digits);
    setTabOrder(m_digits, m_button);
    updateButton();
    retranslate();
}

void LoginTab::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    updateButton();
}

void LoginTab::setErrorMessage(const std::optional<QString> &message)
{
    m_errorMessage = message;
    m_messageText->setText(message.value_or(QString()));
    m_messageBox->setVisible(message.has_value());
}

QString LoginTab::letterError() const
{
    return m_letterError->isHidden() ? QString() : m_letterError->text();
}

QString LoginTab::digitsError() const
{
    return m_digitsErrorLabel->isHidden() ? QString() : m_digitsErrorLabel->text();
}

QString LoginTab::shownErrorMessage() const
{
    return m_messageBox->isHidden() ? QString() : m_messageText->text();
}

void LoginTab::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_digitsCaption->setText(texts->memberNumber());
    m_digits->setAccessibleName(texts->memberNumber());
    m_digits->setPlaceholderText(QStringLiteral("12345"));
    m_letter->setAccessibleName(texts->memberNumberLetter());
    m_button->setText(m_loading ? QString() : texts->login());
    m_button->setAccessibleName(texts->login());
    updateFieldErrors();
}

void LoginTab::submit()
{
    if (m_loading)
        return;
    if (!validate()) {
        // An error of an earlier attempt would stand beside hints about the new input.
        Q_EMIT inputRejected();
        return;
    }
    Q_EMIT loginRequested(m_letter->text().toUpper() + m_digits->text());
}

void LoginTab::focusNumber()
{
    // The digits are what a member corrects after a failed attempt; typing replaces them.
    QLineEdit *field = m_letter->text().isEmpty() ? m_letter : m_digits;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void LoginTab::clearResolvedErrors()
{
    // A mark goes as soon as its cause is gone; new marks come only from the next check.
    const bool letterFixed = m_letterInvalid && !m_letter->text().isEmpty();
    const bool digitsFixed = m_digitsInvalid && m_digits->text().size() == 5;
    if (letterFixed)
        m_letterInvalid = false;
    if (digitsFixed)
        m_digitsInvalid = false;
    if (letterFixed || digitsFixed)
        updateFieldErrors();
}

bool LoginTab::validate()
{
    m_letterInvalid = m_letter->text().isEmpty();
    m_digitsInvalid = m_digits->text().size() != 5;
    updateFieldErrors();
    return !m_letterInvalid && !m_digitsInvalid;
}

void LoginTab::updateFieldErrors()
{
    m_letterError->setText(QStringLiteral("!"));
    m_letterError->setVisible(m_letterInvalid);
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_digitsErrorLabel->setText(texts ? texts->memberNumberHint() : QString());
    m_digitsErrorLabel->setVisible(m_digitsInvalid);
}

void LoginTab::onLetterEdited(const QString &text)
{
    // The member types the letter and goes straight on with the digits; digits typed there
    // replace the earlier ones instead of being refused behind them.
    if (!text.isEmpty()) {
        m_digits->setFocus(Qt::OtherFocusReason);
        m_digits->selectAll();
    }
}

void LoginTab::onDigitsChanged(const QString &text)
{
    Q_EMIT digitCountChanged(int(text.size()));
    clearResolvedErrors();
    // Complete: the focus moves on to the button, where Enter (the page's shortcut) signs in.
    if (text.size() == 5 && m_digits->hasFocus())
        m_button->setFocus(Qt::OtherFocusReason);
}

void LoginTab::updateButton()
{
    // A disabled button would hand the focus on to whatever follows it on the page (the
    // footer's first link, where Space opens the imprint): it goes back to the digits first.
    if (m_loading && m_button->hasFocus())
        m_digits->setFocus(Qt::OtherFocusReason);
    m_button->setEnabled(!m_loading);
    m_spinner->setVisible(m_loading);
    if (m_loading) {
        m_button->setIcon(QIcon());
        m_button->setText(QString());
    } else {
        m_button->setIcon(MaterialIcons::icon(QStringLiteral("login"), Qt::white, 22));
        const AppLocalizations *texts = AppLocalizations::of(this);
        m_button->setText(texts ? texts->login() : QString());
    }
}
