// The anonymous chat: loading, the error view, the chat view fresh (Tovik's welcome, the board's
// greeting and the four chips) offline and online, a conversation with staff and visitor
// bubbles and the typing indicator, and a send in progress.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/chat/anonymous_chat_screen.h"
#include "utils/clock.h"

namespace {

AnonymousChatSession galleryChatSession()
{
    return AnonymousChatSession{QStringLiteral("G20001"), QStringLiteral("Gast 4711"), 77};
}

ChatMessage galleryChatMessage(qint64 id, bool admin, const QString &text, const QString &time)
{
    ChatMessage message;
    message.id = id;
    message.conversationId = 77;
    message.senderId = admin ? 5 : 900;
    message.senderName = admin ? QStringLiteral("Mara") : QString();
    message.isAdmin = admin;
    message.message = text;
    message.createdAt = ChatMessage::parseCreatedAt(QStringLiteral("2025-06-16 ") + time);
    return message;
}

QList<ChatMessage> galleryChatConversation(GalleryScene &scene)
{
    return {
        galleryChatMessage(1, false,
                           scene.text({{"de", "Wie lange dauert die Prüfung meines Antrags?"},
                                       {"en", "How long does the review of my application take?"},
                                       {"ar", "كم تستغرق مراجعة طلبي؟"}}),
                           QStringLiteral("09:41:00")),
        galleryChatMessage(
            2, true,
            scene.text(
                {{"de", "Hallo! Meist dauert es zwei bis drei Tage. Ich schaue gleich nach."},
                 {"en", "Hi! It usually takes two to three days. Let me check."},
                 {"ar", "مرحبًا! عادةً ما يستغرق الأمر يومين إلى ثلاثة أيام. سأتحقق الآن."}}),
            QStringLiteral("09:43:00")),
        galleryChatMessage(3, false,
                           scene.text({{"de", "Danke!"}, {"en", "Thanks!"}, {"ar", "شكرًا!"}}),
                           QStringLiteral("09:44:00")),
    };
}

void galleryChatShow(GalleryScene &scene, const AnonymousChatScreen::Preview &preview)
{
    auto *page = new AnonymousChatScreen(AnonymousChatScreen::Start::Never);
    scene.push(page);
    page->showPreview(preview);
}

} // namespace

GALLERY_ENTRY(anonymousChatLoading, "anonymous_chat_loading")
{
    AnonymousChatScreen::Preview preview;
    preview.view = AnonymousChatScreen::Preview::View::Loading;
    galleryChatShow(scene, preview);
}

GALLERY_ENTRY(anonymousChatError, "anonymous_chat_error")
{
    AnonymousChatScreen::Preview preview;
    preview.view = AnonymousChatScreen::Preview::View::Error;
    galleryChatShow(scene, preview);
}

GALLERY_ENTRY(anonymousChatWelcomeOffline, "anonymous_chat_welcome_offline")
{
    AnonymousChatScreen::Preview preview;
    preview.session = galleryChatSession();
    galleryChatShow(scene, preview);
}

GALLERY_ENTRY(anonymousChatWelcomeOnline, "anonymous_chat_welcome_online")
{
    AnonymousChatScreen::Preview preview;
    preview.session = galleryChatSession();
    preview.online = true;
    galleryChatShow(scene, preview);
}

GALLERY_ENTRY(anonymousChatConversationTyping, "anonymous_chat_conversation_typing")
{
    AnonymousChatScreen::Preview preview;
    preview.session = galleryChatSession();
    preview.online = true;
    preview.messages = galleryChatConversation(scene);
    preview.adminTyping = true;
    galleryChatShow(scene, preview);
}

GALLERY_ENTRY(anonymousChatSending, "anonymous_chat_sending")
{
    AnonymousChatScreen::Preview preview;
    preview.session = galleryChatSession();
    preview.online = false;
    preview.messages = galleryChatConversation(scene).mid(0, 2);
    preview.sending = true;
    galleryChatShow(scene, preview);
}
