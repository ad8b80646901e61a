/*
 * Lays out a line edit with its label, helper, counter and error line, and keeps these in step
 * with the text. A change of the line edit first refreshes the counter and is then passed on as
 * the field's own textChanged. For phone numbers a validator rewrites the input on its way in and
 * reads the maximum from the field, while the line edit's own limit is lifted. validate() stores
 * the rule's verdict and lets retranslate() turn it into the visible message, so a language switch
 * words the same verdict anew without running the rule.
 */
#include "widgets/wizard/wizard_text_field.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_text_rules.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

// A light red that reads on the wizard's blues.
constexpr QRgb textFieldErrorColor = 0xFFFFCDD2;
constexpr QRgb textFieldInkColor = 0xFF0D47A1;

// Drops what a phone number cannot hold, wherever it comes from (typing, pasting), and only
// then keeps the field to its maximum: a pasted "Mobil: +49 170 1234567" loses its letters,
// not its last digits. What was there before stays; only the new text is cut to fit, so a
// character typed into a full field is refused. The cursor keeps its place among the
// characters that stay.
class PhoneCharacterFilter : public QValidator
{
public:
    // Starts from the text already in the field, so the first edit is compared with what stood
    // there.
    PhoneCharacterFilter(const WizardTextField *field, QObject *parent)
        : QValidator(parent)
        , m_field(field)
        , m_accepted(field->text())
    {}

    // Repairs the text through the two references and answers Acceptable whatever came in; Invalid
    // would make the line edit undo the whole edit, good digits included.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int cursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            if (!WizardTextRules::isPhoneCharacter(input.at(i)))
                continue;
            kept.append(input.at(i));
            // Counts the kept characters left of the old cursor: in "a1b2" with the cursor at 3
            // that is just the 1, so the cursor lands at 1.
            if (i < pos)
                ++cursor;
        }
        const int limit = m_field->maxLength();
        if (kept.size() > limit) {
            // The text that came in is what differs from the text accepted last.
            qsizetype prefix = 0;
            const qsizetype common = std::min(kept.size(), m_accepted.size());
            while (prefix < common && kept.at(prefix) == m_accepted.at(prefix))
                ++prefix;
            qsizetype suffix = 0;
            // Stopping at common - prefix keeps a character from being counted at both ends: "111"
            // grown to "1111" gives prefix 3 and suffix 0.
            while (suffix < common - prefix
                   && kept.at(kept.size() - 1 - suffix)
                          == m_accepted.at(m_accepted.size() - 1 - suffix))
                ++suffix;
            // With a maximum of 5 and "123" accepted, pasting 789 before the 3 gives "127893":
            // prefix 2, suffix 1, room 2, so "12783" stays and the cursor stands at 4.
            const qsizetype room = std::max<qsizetype>(0, limit - prefix - suffix);
            const qsizetype added = kept.size() - prefix - suffix;
            kept = kept.left(prefix) + kept.mid(prefix, std::min(room, added)) + kept.right(suffix);
            // Needed when the old text alone exceeds the maximum, as after the maximum was
            // lowered: room is then 0, yet prefix and suffix together are still too long.
            kept.truncate(limit);
            cursor = int(std::min<qsizetype>(prefix + std::min(room, added), kept.size()));
        }
        input = kept;
        pos = cursor;
        m_accepted = kept;
        return Acceptable;
    }

private:
    const WizardTextField *m_field;
    // Mutable because QValidator declares validate() const, and each call has to remember its
    // result for the next comparison.
    mutable QString m_accepted;
};

// Plain text format shows a "<" in a label or message as it is instead of reading it as markup.
QLabel *textFieldLabel(const QFont &font, QRgb color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

} // namespace

WizardTextField::WizardTextField(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = textFieldLabel(Theme::font(13.0 / 14.0, QFont::DemiBold), 0xFFFFFFFF);
    column->addWidget(m_label);
    m_edit = new QLineEdit();
    m_edit->setMinimumHeight(44);
    m_edit->setFont(Theme::font(15.0 / 14.0));
    m_edit->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; color: #0D47A1; border: 2px solid transparent;"
        " border-radius: 10px; padding: 0 10px; selection-background-color: #90CAF9; }"
        "QLineEdit:focus { border-color: #90CAF9; }"));
    column->addWidget(m_edit);
    auto *below = new QHBoxLayout();
    below->setContentsMargins(4, 0, 4, 0);
    below->setSpacing(8);
    m_helper = textFieldLabel(Theme::font(12.0 / 14.0), 0xFFFFFFFF);
    m_helper->hide();
    below->addWidget(m_helper, 1, Qt::AlignTop);
    m_counter = textFieldLabel(Theme::font(12.0 / 14.0), 0xFFFFFFFF);
    m_counter->setWordWrap(false);
    below->addWidget(m_counter, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(below);
    m_errorLabel = textFieldLabel(Theme::font(12.5 / 14.0, QFont::DemiBold), textFieldErrorColor);
    Theme::setOnBrandChip(m_errorLabel, QColor::fromRgba(textFieldErrorColor));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        refreshCounter();
        Q_EMIT textChanged(text);
    });
    // Focus given to the field goes on to the line edit, so callers need not reach inside.
    setFocusProxy(m_edit);
    refreshCounter();
}

void WizardTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}

QString WizardTextField::label() const
{
    return m_label->text();
}

void WizardTextField::setHelper(const QString &helper)
{
    m_helper->setText(helper);
    m_helper->setVisible(!helper.isEmpty());
    m_edit->setAccessibleDescription(helper);
    setHelperLines(m_helperLines);
}

// Caps the helper's height rather than its text: at a line spacing of 16 pixels, three lines allow
// 50, and what runs beyond is cut off.
void WizardTextField::setHelperLines(int lines)
{
    m_helperLines = lines;
    m_helper->setMaximumHeight(QFontMetrics(m_helper->font()).lineSpacing() * lines + 2);
}

// Setting the same name again returns early, since addAction() would put a second sign beside the
// first.
void WizardTextField::setIconName(const QString &name)
{
    if (name == m_iconName)
        return;
    m_iconName = name;
    m_edit->addAction(MaterialIcons::icon(name, QColor::fromRgba(textFieldInkColor), 20),
                      QLineEdit::LeadingPosition);
}

// The maximum is stored in either mode, because the counter and the phone filter read it from
// here.
void WizardTextField::setMaxLength(int length)
{
    m_maxLength = length;
    // A phone field keeps to its maximum itself, after dropping what is no phone character:
    // the line edit would cut a paste before the filter sees it.
    m_edit->setMaxLength(m_phoneOnly ? unlimitedLength : length);
    refreshCounter();
}

int WizardTextField::maxLength() const
{
    return m_maxLength;
}

void WizardTextField::setCounterVisible(bool visible)
{
    m_counterVisible = visible;
    m_counter->setVisible(visible);
}

// setMaxLength() runs last because the line edit's own limit depends on the mode: for a maximum of
// 20 it is 32767 in a phone field and 20 otherwise.
void WizardTextField::setPhoneCharactersOnly(bool phoneOnly)
{
    m_phoneOnly = phoneOnly;
    m_edit->setValidator(phoneOnly ? new PhoneCharacterFilter(this, m_edit) : nullptr);
    setMaxLength(m_maxLength);
}

QString WizardTextField::text() const
{
    return m_edit->text();
}

QString WizardTextField::trimmedText() const
{
    return m_edit->text().trimmed();
}

void WizardTextField::setText(const QString &text)
{
    m_edit->setText(text);
}

// The rule gets the text as typed, outer spaces included; without a rule any text passes.
bool WizardTextField::validate()
{
    m_error = m_rule ? m_rule(m_edit->text()) : WizardTextError::none;
    retranslate();
    return m_error == WizardTextError::none;
}

// Can be empty despite an error when no localizations were found to word it.
QString WizardTextField::errorText() const
{
    return m_error == WizardTextError::none ? QString() : m_errorLabel->text();
}

void WizardTextField::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QString message = texts ? wizardTextErrorMessage(m_error, *texts) : QString();
    m_errorLabel->setText(message);
    m_errorLabel->setVisible(!message.isEmpty());
}

// Counts UTF-16 units, as the line edit's maximum does, so an emoji outside the basic plane counts
// as 2.
void WizardTextField::refreshCounter()
{
    m_counter->setText(QStringLiteral("%1/%2").arg(m_edit->text().size()).arg(m_maxLength));
    m_counter->setVisible(m_counterVisible);
}
