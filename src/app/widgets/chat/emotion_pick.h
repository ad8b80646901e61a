#pragma once

#include "services/chat/message_emotion.h"

#include <optional>

// What the emotion picker gives back: the chosen emotion, or none to take the reaction away.
struct EmotionPick
{
    std::optional<MessageEmotion> emotion;
};
