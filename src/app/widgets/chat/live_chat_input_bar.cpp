/*
 * Lays out the bottom of the chat and turns user actions into signals; it sends, uploads and
 * stores nothing itself. The owner passes state in through setFiles() and setBusy(), and hears
 * back through the signals for typing, sending, attaching and removing a file. A removal only
 * reports an index: the chip stays until setFiles() is called with the new list.
 */
#include "widgets/chat/live_chat_input_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/chat/live_chat_format.h"
#include "widgets/chat/live_chat_network_strip.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/progress_ring.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

LiveChatInputBar::LiveChatInputBar(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_chipsArea = new QScrollArea(this);
    m_chipsArea->setFrameShape(QFrame::NoFrame);
    // Lets the chip row fill the visible width when it is short; a longer row scrolls sideways,
    // since only the vertical bar is turned off.
    m_chipsArea->setWidgetResizable(true);
    m_chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipsArea->setFixedHeight(40);
    // Created without a parent because setWidget() below makes the scroll area its owner.
    m_chips = new QWidget;
    m_chipsLayout = new QHBoxLayout(m_chips);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(6);
    m_chipsArea->setWidget(m_chips);
    column->addWidget(m_chipsArea);

    m_strip = new LiveChatNetworkStrip(this);
    column->addWidget(m_strip);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QColor ink(0x5E, 0x35, 0xB1);
    // Page 0 is the button and page 1 the ring. setBusy() picks pages by these numbers, so the
    // order of the addWidget() calls matters. The fixed size keeps the row from shifting when the
    // page changes.
    m_attachHolder = new QStackedWidget(this);
    m_attachButton =
        MaterialIcons::toolButton(QStringLiteral("add"), QString(), ink, m_attachHolder);
    m_attachHolder->addWidget(m_attachButton);
    m_attachHolder->addWidget(new ProgressRing(20, m_attachHolder));
    m_attachHolder->setFixedSize(36, 36);
    connect(m_attachButton, &QToolButton::clicked, this, &LiveChatInputBar::attachRequested);
    m_input = new QLineEdit(this);
    m_input->setMinimumHeight(36);
    // textEdited fires for the user's typing, not for setText(), so clearing the field from code
    // is not reported as typing.
    connect(m_input, &QLineEdit::textEdited, this, &LiveChatInputBar::textEdited);
    connect(m_input, &QLineEdit::returnPressed, this, &LiveChatInputBar::sendRequested);
    m_sendHolder = new QStackedWidget(this);
    m_sendButton = MaterialIcons::toolButton(QStringLiteral("send"), QString(), ink, m_sendHolder);
    m_sendHolder->addWidget(m_sendButton);
    m_sendHolder->addWidget(new ProgressRing(20, m_sendHolder));
    m_sendHolder->setFixedSize(36, 36);
    connect(m_sendButton, &QToolButton::clicked, this, &LiveChatInputBar::sendRequested);
    row->addWidget(m_attachHolder);
    row->addWidget(m_input, 1);
    row->addWidget(m_sendHolder);
    column->addLayout(row);
    setTabOrder(m_input, m_sendButton);
    // Starts with no chips, which also hides their row.
    setFiles({});
}

void LiveChatInputBar::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    // Without translations the present wording stays.
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_attachButton, texts->documents());
    MaterialIcons::setToolTip(m_sendButton, texts->ticketSendReply());
    m_input->setPlaceholderText(texts->typeMessage());
    // A placeholder vanishes once text is typed, so screen readers get the same words as a lasting
    // name.
    m_input->setAccessibleName(texts->typeMessage());
}

void LiveChatInputBar::setFiles(const QStringList &files)
{
    // The row is rebuilt from scratch, including the stretch from the previous call. takeAt()
    // hands over ownership of the item, hence the delete. The chip itself goes through
    // deleteLater(), because this can run inside the click of its own remove button, which must
    // outlive that signal.
    while (QLayoutItem *item = m_chipsLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < files.size(); ++i) {
        auto *chip = new QWidget(m_chips);
        chip->setObjectName(QStringLiteral("fileChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        // The selector names the chip's object, so the background and round corners don't spread
        // to the labels inside it.
        chip->setStyleSheet(
            QStringLiteral("QWidget#fileChip { background: #EDE7F6; border-radius: 14px; }"));
        auto *layout = new QHBoxLayout(chip);
        layout->setContentsMargins(8, 2, 4, 2);
        layout->setSpacing(4);
        auto *icon = new QLabel(chip);
        icon->setPixmap(
            MaterialIcons::pixmap(QStringLiteral("attach_file"), QColor(0x5E, 0x35, 0xB1), 16));
        auto *name = new QLabel(LiveChatFormat::chipName(files.at(i)), chip);
        // File names are shown literally, even if they look like markup.
        name->setTextFormat(Qt::PlainText);
        // The button is given the whole file name, as the label beside it may be cut.
        auto *remove =
            MaterialIcons::toolButton(QStringLiteral("close"), QFileInfo(files.at(i)).fileName(),
                                      QColor(0x61, 0x61, 0x61), chip, 16);
        // The index is copied when the chip is built and matches the list passed in here. With
        // three files, the middle chip emits fileRemoved(1); the rebuild on the next setFiles()
        // renumbers the rest.
        connect(remove, &QToolButton::clicked, this, [this, i] { Q_EMIT fileRemoved(i); });
        layout->addWidget(icon);
        layout->addWidget(name);
        layout->addWidget(remove);
        m_chipsLayout->addWidget(chip);
    }
    // Takes up the spare width so that the chips stay together at the left.
    m_chipsLayout->addStretch();
    m_chipsArea->setVisible(!files.isEmpty());
}

void LiveChatInputBar::setBusy(bool loading, bool uploading, bool sending)
{
    // Each call sets the whole state from its three flags. Loading locks the field and the attach
    // button; an upload or a send leaves the field open. With only uploading set, the attach
    // button becomes a ring while typing and the send button still work.
    m_input->setEnabled(!loading);
    m_attachButton->setEnabled(!loading && !uploading);
    m_attachHolder->setCurrentIndex(uploading ? 1 : 0);
    m_sendButton->setEnabled(!sending);
    m_sendHolder->setCurrentIndex(sending ? 1 : 0);
}
