#include "widgets/help/problem_page_frame.h"

#include "services/core/app_settings.h"
#include "services/core/phone_dialer.h"
#include "utils/coro/detach.h"
#include "widgets/help/problem_call_card.h"
#include "widgets/help/problem_tovik_intro.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/material_icons.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ProblemPageFrame::ProblemPageFrame(const QString &introIcon, int spacing, QString phone,
                                   QWidget *parent)
    : BrandBackground(parent)
    , m_phone(std::move(phone))
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new AppBar();
    m_bar->setColors(Qt::transparent, Qt::white);
    m_back = m_bar->showBackButton(QString());
    page->addWidget(m_bar);
    auto *scroll = new BrandScrollArea();
    auto *sheet = new QWidget();
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(spacing);
    column->addWidget(new KalvoroHeader());
    m_intro = new ProblemTovikIntro(introIcon);
    column->addWidget(m_intro);
    m_content = new QVBoxLayout();
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(spacing);
    column->addLayout(m_content);
    m_alternative = new QLabel();
    m_alternative->setWordWrap(true);
    m_alternative->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_alternative);
    m_call = new ProblemCallCard();
    m_call->setNumber(AppSettings::instance().phoneNumberDisplay());
    connect(m_call, &QAbstractButton::clicked, this,
            [this] { detach(PhoneDialer::call(m_phone), "HELP"); });
    column->addWidget(m_call);
    column->addStretch(1);
    scroll->setSheet(sheet);
    page->addWidget(scroll, 1);
}

void ProblemPageFrame::setTexts(const Texts &texts)
{
    m_bar->setTitle(texts.title);
    MaterialIcons::setToolTip(m_back, texts.backTip);
    m_intro->setTexts(texts.greeting, texts.ask);
    m_alternative->setText(texts.alternative);
    m_call->setLabel(texts.callLabel);
}
