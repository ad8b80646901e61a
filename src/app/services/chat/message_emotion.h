#pragma once

#include <QList>
#include <QString>

#include <optional>

// The six emotions a message can carry as its reaction. The wire value of a message's
// "reaction" is the emotion's key.
enum class MessageEmotion {
    love,
    laugh,
    happy,
    thanks,
    sad,
    angry,
};

// The emotions in the order the picker offers them.
const QList<MessageEmotion> &allMessageEmotions();
// "love", "laugh", …: the wire key.
QString emotionKey(MessageEmotion emotion);
// The German label shown as the emotion's tooltip ("Herz", "Lustig", …).
QString emotionLabel(MessageEmotion emotion);
QString emotionEmoji(MessageEmotion emotion);
// The emotion whose key equals `key` exactly (letter case counts); none for anything else.
std::optional<MessageEmotion> emotionFromKey(const std::optional<QString> &key);
