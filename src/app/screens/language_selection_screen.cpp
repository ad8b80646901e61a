#include "screens/language_selection_screen.h"

#include "services/language_service.h"

#include <QCoroTask>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char *const kLanguageCodes[] = {"ar", "bg", "cs", "da", "de", "el", "en", "es", "et", "fi",
                                      "fr", "hr", "hu", "it", "lt", "lv", "nb", "nl", "pl", "pt",
                                      "ro", "ru", "sk", "sl", "sr", "sv", "tr", "uk"};
}

LanguageSelectionScreen::LanguageSelectionScreen(std::function<void()> onSelected, bool,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("LanguageSelectionScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Sprache wählen / Choose language / Selectează limba"));
    header->setAlignment(Qt::AlignCenter);
    QFont font = header->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    header->setFont(font);
    layout->addWidget(header);
    auto *grid = new QGridLayout();
    int index = 0;
    for (const char *code : kLanguageCodes) {
        auto *button = new QPushButton(QString::fromLatin1(code).toUpper());
        button->setAccessibleName(QString::fromLatin1(code));
        connect(button, &QPushButton::clicked, this, [this, code] {
            QPointer<LanguageSelectionScreen> self(this);
            QCoro::connect(LanguageService::instance().setLanguage(QString::fromLatin1(code)), this,
                           [self] {
                               if (self && self->m_onSelected)
                                   self->m_onSelected();
                           });
        });
        grid->addWidget(button, index / 4, index % 4);
        ++index;
    }
    layout->addLayout(grid);
    layout->addStretch();
}
