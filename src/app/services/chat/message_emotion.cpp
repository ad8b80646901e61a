#include "services/chat/message_emotion.h"

const QList<MessageEmotion> &allMessageEmotions()
{
    static const QList<MessageEmotion> emotions = {
        MessageEmotion::love,   MessageEmotion::laugh, MessageEmotion::happy,
        MessageEmotion::thanks, MessageEmotion::sad,   MessageEmotion::angry,
    };
    return emotions;
}

QString emotionKey(MessageEmotion emotion)
{
    switch (emotion) {
    case MessageEmotion::love:
        return QStringLiteral("love");
    case MessageEmotion::laugh:
        return QStringLiteral("laugh");
    case MessageEmotion::happy:
        return QStringLiteral("happy");
    case MessageEmotion::thanks:
        return QStringLiteral("thanks");
    case MessageEmotion::sad:
        return QStringLiteral("sad");
    case MessageEmotion::angry:
        return QStringLiteral("angry");
    }
    return {};
}

QString emotionLabel(MessageEmotion emotion)
{
    switch (emotion) {
    case MessageEmotion::love:
        return QStringLiteral("Herz");
    case MessageEmotion::laugh:
        return QStringLiteral("Lustig");
    case MessageEmotion::happy:
        return QStringLiteral("Freude");
    case MessageEmotion::thanks:
        return QStringLiteral("Danke");
    case MessageEmotion::sad:
        return QStringLiteral("Traurig");
    case MessageEmotion::angry:
        return QStringLiteral("Ärgerlich");
    }
    return {};
}

QString emotionEmoji(MessageEmotion emotion)
{
    switch (emotion) {
    case MessageEmotion::love:
        return QStringLiteral("\u2764\uFE0F");
    case MessageEmotion::laugh:
        return QStringLiteral("\U0001F602");
    case MessageEmotion::happy:
        return QStringLiteral("\U0001F642");
    case MessageEmotion::thanks:
        return QStringLiteral("\U0001F64F");
    case MessageEmotion::sad:
        return QStringLiteral("\U0001F622");
    case MessageEmotion::angry:
        return QStringLiteral("\U0001F620");
    }
    return {};
}

std::optional<MessageEmotion> emotionFromKey(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    for (const MessageEmotion emotion : allMessageEmotions()) {
        if (emotionKey(emotion) == *key)
            return emotion;
    }
    return std::nullopt;
}
