// The live chat dialog in its states, from canned entries (no server).
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "services/session/signed_in_session.h"

#include "utils/clock.h"
#include "widgets/chat/chat_attachment_sheet.h"
#include "widgets/chat/emotion_picker.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/navigator.h"

#include <QDir>

#include <chrono>

namespace {

using Map = nlohmann::ordered_json;

// The offset is added to Clock::now(), not to the system time, so a clock fixed beforehand moves
// these stamps too. Negative offsets lie in the past: -600 is ten minutes ago, 150 is two and a
// half minutes ahead. Qt::ISODate writes whole seconds.
std::string galleryStamp(qint64 secondsFromNow)
{
    return Clock::now().addSecs(secondsFromNow).toString(Qt::ISODate).toStdString();
}

// The list is built afresh on each call, with stamps taken from the clock at that moment. An entry
// that wants another time has to fix the clock before calling this.
QList<Map> galleryEntries()
{
    QList<Map> list;
    // This stamp is a fixed date while the later ones follow the clock, so the history also holds
    // a message from another day.
    list.append(Map{{"id", 1},
                    {"message", "Guten Tag! Wie können wir Ihnen helfen?"},
                    {"sender_name", "Eva Brandt"},
                    {"sender_role", "admin"},
                    {"is_own", false},
                    {"created_at", "2025-03-05T09:05:00"},
                    {"reaction", "thanks"}});
    list.append(Map{{"id", 2},
                    {"message", "Mein Beitrag wurde doppelt abgebucht."},
                    {"sender_name", "Max Muster"},
                    {"sender_role", "mitglied"},
                    {"is_own", true},
                    {"created_at", galleryStamp(-600)},
                    {"status", "sent"}});
    // The two sizes sit on either side of a unit change: 1572864 is 1.5 * 1024 * 1024 bytes, and
    // 1023 is one byte short of 1024. This entry also leaves out sender_role, so the reader has to
    // cope without it.
    list.append(Map{
        {"id", 3},
        {"message", "Hier der Kontoauszug."},
        {"sender_name", "Max Muster"},
        {"is_own", true},
        {"created_at", galleryStamp(-540)},
        {"status", "delivered"},
        {"attachments",
         Map::array(
             {Map{{"id", 10},
                  {"filename", "kontoauszug_maerz_2025.pdf"},
                  {"size", 1572864},
                  {"extension", "pdf"}},
              Map{{"id", 11}, {"filename", "foto.jpg"}, {"size", 1023}, {"extension", "jpg"}}})}});
    // The text carries a link in brackets and literal tags, so the picture shows what the dialog
    // makes of both. The message was read 150 seconds ago and expires in 150, which puts it
    // halfway through a span of 300 seconds.
    list.append(Map{{"id", 4},
                    {"message", "Danke! Die Erstattung steht unter (https://kalvoro.de/hilfe) "
                                "beschrieben. <b>Kein HTML</b>"},
                    {"sender_name", "Eva Brandt"},
                    {"sender_role", "admin"},
                    {"is_own", false},
                    {"created_at", galleryStamp(-300)},
                    {"status", "read"},
                    {"read_at", galleryStamp(-150)},
                    {"expires_at", galleryStamp(150)}});
    list.append(Map{{"id", 5},
                    {"message", "Super, vielen Dank!"},
                    {"sender_name", "Max Muster"},
                    {"is_own", true},
                    {"created_at", galleryStamp(-120)},
                    {"status", "read"},
                    {"is_read", true},
                    {"read_at", galleryStamp(-150)},
                    {"expires_at", galleryStamp(150)},
                    {"reaction", "love"}});
    return list;
}

// Builds the dialog with a baseline that the entries share: connected, support online and a good
// wifi link. It is already on show when it is returned, so callers change single states afterwards
// by calling the same setters again. An empty list is valid and gives a chat without messages.
LiveChatDialog *galleryChat(GalleryScene &scene, bool loading, QList<Map> list)
{
    auto *dialog =
        new LiveChatDialog(QString(), QStringLiteral("Max Muster"), scene.stillSession().calls());
    QList<LiveChatEntry> entries;
    // The canned JSON goes through LiveChatEntry::fromHistory instead of filling entries by hand,
    // so the keys in galleryEntries() have to stay the ones that function reads.
    for (const Map &item : list)
        entries.append(LiveChatEntry::fromHistory(item));
    dialog->showStateForGallery(42, std::move(entries), loading, true);
    dialog->setSupportStateForGallery(true, QStringLiteral("E. Brandt"), std::nullopt);
    dialog->setNetworkStateForGallery(QStringLiteral("wifi"), 42, QStringLiteral("good"));
    scene.showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
    return dialog;
}

// The dialog comes up with the wifi baseline first, and the second call then replaces all three
// network values. The strings are read as Latin-1, so type and quality should stay plain ASCII.
void galleryNetwork(GalleryScene &scene, const char *type, int latency, const char *quality)
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    dialog->setNetworkStateForGallery(QString::fromLatin1(type), latency,
                                      QString::fromLatin1(quality));
}

} // namespace

GALLERY_ENTRY(chatLoading, "chat_loading")
{
    // The list is empty here and in chatEmpty; only the loading flag tells the two pictures apart.
    galleryChat(scene, true, {});
}

GALLERY_ENTRY(chatEmpty, "chat_empty")
{
    galleryChat(scene, false, {});
}

GALLERY_ENTRY(chatMessages, "chat_messages")
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    dialog->setTypingForGallery(QStringLiteral("Eva Brandt"));
}

// Turns the baseline of galleryChat() round on the open dialog: support goes offline and the
// connection flag becomes false.
GALLERY_ENTRY(chatSupportOffline, "chat_support_offline")
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    dialog->setSupportStateForGallery(false, QStringLiteral("E. Brandt"), 7200);
    // The entries are converted a second time because galleryChat() moved its own list into the
    // dialog, and showStateForGallery takes the messages together with the connection flag.
    QList<LiveChatEntry> entries;
    for (const Map &item : galleryEntries())
        entries.append(LiveChatEntry::fromHistory(item));
    dialog->showStateForGallery(42, std::move(entries), false, false);
}

GALLERY_ENTRY(chatNetworkMobileMedium, "chat_network_mobile_medium")
{
    galleryNetwork(scene, "mobile", 180, "medium");
}

GALLERY_ENTRY(chatNetworkEthernetPoor, "chat_network_ethernet_poor")
{
    galleryNetwork(scene, "ethernet", 420, "poor");
}

GALLERY_ENTRY(chatNetworkNone, "chat_network_none")
{
    // A latency of -1 stands where there is no measured value; chatNetworkVpn passes it too, with
    // another type and quality.
    galleryNetwork(scene, "none", -1, "offline");
}

GALLERY_ENTRY(chatNetworkVpn, "chat_network_vpn")
{
    galleryNetwork(scene, "vpn", -1, "unknown");
}

GALLERY_ENTRY(chatUploading, "chat_uploading")
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    // Only the paths are handed over; nothing here creates the two files. One name is long and one
    // short, to show how each fits its row.
    dialog->setSelectedFilesForGallery({QDir::tempPath() + QStringLiteral("/verylongfilename.pdf"),
                                        QDir::tempPath() + QStringLiteral("/foto.jpg")},
                                       true);
}

GALLERY_ENTRY(chatAttachmentSheet, "chat_attachment_sheet")
{
    // The chat has to be shown first, so that the sheet opened next lies above it.
    galleryChat(scene, false, galleryEntries());
    scene.showDialog(new ChatAttachmentSheet, DialogOptions{true, DialogPlacement::BottomSheet});
}

GALLERY_ENTRY(chatEmotionPicker, "chat_emotion_picker")
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    // The popup as a plain child, so the window capture holds it.
    auto *picker = new EmotionPicker(MessageEmotion::thanks, dialog);
    // The flags come before show() because changing a window into a plain child hides the widget
    // and can reset its position. The dialog is the parent, so it also deletes the picker.
    picker->setWindowFlags(Qt::Widget);
    picker->move(80, 120);
    picker->adjustSize();
    // expandedTo takes the larger value for each side separately: a hint of 300 by 60 would become
    // 330 by 60. The picker can grow beyond the minimum but not fall below it.
    picker->resize(picker->sizeHint().expandedTo(QSize(330, 50)));
    picker->raise();
    picker->show();
}

GALLERY_ENTRY(chatError, "chat_error")
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    dialog->showError(QStringLiteral("Fehler beim Senden"));
}

GALLERY_ENTRY(chatErrorMicrophone, "chat_error_microphone")
{
    LiveChatDialog *dialog = galleryChat(scene, false, galleryEntries());
    // The text starts with an error code and a colon, unlike the plain sentence in chatError, so
    // the two entries show how showError treats each form.
    dialog->showError(QStringLiteral("NO_MICROPHONE: Kein Mikrofon gefunden"));
}

GALLERY_ENTRY(chatApril, "chat_april")
{
    // The clock has to be fixed before galleryChat(), since the entries take their stamps from it
    // while they are built. With 10:00 on 10 April, the offset -600 becomes 09:50 on that day. The
    // year is kept from the current clock.
    Clock::setFixed(QDateTime(QDate(Clock::now().date().year(), 4, 10), QTime(10, 0)));
    galleryChat(scene, false, galleryEntries());
    scene.settle(std::chrono::milliseconds(100));
}
