#include "widgets/kit/load_state_view.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

LoadStateView::LoadStateView(QWidget *content, QWidget *parent)
    : QStackedWidget(parent)
{
    m_loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch();
    m_ring = new ProgressRing(40, m_loading);
    loadingLayout->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_loadingText = PlainText::label(QString(), m_loading);
    m_loadingText->setAlignment(Qt::AlignHCenter);
    m_loadingText->setWordWrap(true);
    m_loadingText->hide();
    loadingLayout->addWidget(m_loadingText);
    loadingLayout->addStretch();

    m_error = new QWidget(this);
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->setSpacing(16);
    errorLayout->addStretch();
    auto *icon = new QLabel(m_error);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("error_outline"),
                                          QColor::fromRgb(Theme::errorRed), 64, 2.0));
    icon->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(icon);
    m_message = PlainText::label(QString(), m_error);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    m_message->setFont(Theme::font(16.0 / 14.0));
    errorLayout->addWidget(m_message);
    m_retry = new QPushButton(m_error);
    Theme::styleButton(m_retry, Theme::ButtonRole::Filled);
    m_retry->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), Qt::white, 18));
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    connect(m_retry, &QPushButton::clicked, this, &LoadStateView::retryRequested);

    addWidget(m_loading);
    addWidget(m_error);
    setContent(content ? content : new QWidget());
    showLoading();
    retranslate();
}

LoadStateView::ScrollingColumn LoadStateView::fillWithScrollingColumn(QWidget *owner)
{
    ScrollingColumn body;
    body.scroll = new QScrollArea();
    body.scroll->setFrameShape(QFrame::NoFrame);
    body.scroll->setWidgetResizable(true);
    body.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body.content = new QWidget();
    body.column = new QVBoxLayout(body.content);
    body.column->setContentsMargins(16, 16, 16, 16);
    body.scroll->setWidget(body.content);
    body.content->setAutoFillBackground(false);
    body.scroll->viewport()->setAutoFillBackground(false);

    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    body.view = new LoadStateView(body.scroll, owner);
    outer->addWidget(body.view);
    return body;
}

void LoadStateView::setContent(QWidget *content)
{
    if (m_content) {
        removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    addWidget(m_content);
    if (m_state == State::Content)
        setCurrentWidget(m_content);
}

void LoadStateView::showLoading()
{
    m_state = State::Loading;
    switchTo(m_loading);
}

void LoadStateView::showError(const QString &message)
{
    m_state = State::Error;
    m_loadFailed = false;
    PlainText::set(m_message, message);
    switchTo(m_error);
}

void LoadStateView::showLoadFailed()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    showError(texts ? texts->errorLoading() : QString());
    m_loadFailed = true;
}

void LoadStateView::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    setRetryText(texts->retry());
    if (m_state == State::Error && m_loadFailed)
        PlainText::set(m_message, texts->errorLoading());
}

void LoadStateView::showContent()
{
    m_state = State::Content;
    switchTo(m_content);
}

void LoadStateView::switchTo(QWidget *face)
{
    if (currentWidget() == face)
        return;
    // The keyboard focus stays in the view when the face it was on goes away (a reload),
    // instead of falling to whatever comes next in the window.
    const QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    setCurrentWidget(face);
    if (!hadFocus)
        return;
    QWidget *target = face;
    if (!(face->focusPolicy() & Qt::TabFocus)) {
        for (QWidget *child : face->findChildren<QWidget *>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(face)) {
                target = child;
                break;
            }
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

QString LoadStateView::errorMessage() const
{
    return m_message->text();
}

void LoadStateView::setRetryText(const QString &text)
{
    m_retry->setText(text);
    m_retry->setAccessibleName(text);
}

void LoadStateView::setLoadingText(const QString &text)
{
    PlainText::set(m_loadingText, text);
    m_loadingText->setVisible(!text.isEmpty());
}
