#pragma once

#include "services/chat/chat_server_frame.h"

#include <QByteArrayView>
#include <QString>

// Reads the frames of the chat server. A plain function over the frame's bytes: it keeps no
// state, touches nothing else and never throws, whatever the bytes are.
namespace ChatFrameDecoder {

// `frame` is the UTF-8 text of one text frame; `ownNumber` the member or guest number the
// socket speaks for (empty: none), which tells the member's own messages apart.
ChatServerFrame::Frame decode(QByteArrayView frame, const QString &ownNumber);

// The board offices whose messages are urgent, as lower-case parts of a sender's role.
bool isBoardRole(const QString &senderRole);

} // namespace ChatFrameDecoder
