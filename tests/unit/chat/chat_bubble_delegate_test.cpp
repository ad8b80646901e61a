#include "utils/clock.h"
#include "widgets/chat/chat_bubble_delegate.h"
#include "widgets/chat/chat_message_model.h"

#include <QApplication>
#include <QImage>
#include <QListView>

#include <functional>

#include <gtest/gtest.h>

namespace chat_bubble_delegate_test {

using Map = nlohmann::ordered_json;

Map messageJson(int id, const std::string &text)
{
    return Map{{"id", id}, {"sender_name", "Eva"}, {"sender_role", "admin"}, {"message", text}};
}

LiveChatEntry message(int id, const std::string &text)
{
    return LiveChatEntry::fromHistory(messageJson(id, text));
}

// The height a delegate that has kept nothing gives the row.
int freshHeight(QListView &view, ChatMessageModel &model, int row)
{
    ChatBubbleDelegate fresh(&view);
    return fresh.sizeHint({}, model.index(row)).height();
}

// A list with its own delegate over `model`, shown at `size`.
struct ShownList
{
    ShownList(ChatMessageModel &model, QSize size, Qt::LayoutDirection direction)
        : delegate(&view)
    {
        delegate.watch(&model);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setLayoutDirection(direction);
        view.resize(size);
        view.show();
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &delegate,
                         [this](const QModelIndex &at) { Q_EMIT delegate.sizeHintChanged(at); });
    }

    QImage shot()
    {
        view.doItemsLayout();
        QApplication::processEvents();
        return view.viewport()->grab().toImage();
    }

    QListView view;
    ChatBubbleDelegate delegate;
};

LiveChatEntry richMessage(int id, bool own)
{
    Map entry = messageJson(id, "Guten Tag, eine Frage zu meinem Beitrag.");
    entry["is_own"] = own;
    entry["created_at"] = "2025-03-08T12:00:00";
    entry["status"] = "delivered";
    entry["attachments"] = Map::array(
        {Map{{"id", 1}, {"filename", "bescheid.pdf"}, {"size", 1200}, {"extension", "pdf"}}});
    return LiveChatEntry::fromHistory(entry);
}

} // namespace chat_bubble_delegate_test

using namespace chat_bubble_delegate_test;

// The kept row heights follow every change of the model, so a long list lays its rows out from
// kept values without showing a stale size.
TEST(ChatBubbleDelegateTest, KeptHeightsFollowTheModel)
{
    QListView view;
    view.resize(400, 600);
    ChatMessageModel model;
    ChatBubbleDelegate delegate(&view);
    delegate.watch(&model);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    const std::string longText(600, 'w');
    model.setEntries({message(1, "kurz"), message(2, "auch kurz")});
    const auto height = [&](int row) { return delegate.sizeHint({}, model.index(row)).height(); };
    const int shortHeight = height(0);
    ASSERT_GT(shortHeight, 0);
    EXPECT_EQ(height(1), shortHeight);

    // A changed entry is measured again.
    model.entryAt(0).message = QString::fromStdString(longText);
    model.changed(0);
    EXPECT_GT(height(0), shortHeight);
    EXPECT_EQ(height(0), freshHeight(view, model, 0));

    // An appended row is measured; the rows before keep theirs.
    model.append(message(3, longText));
    EXPECT_EQ(height(2), freshHeight(view, model, 2));
    EXPECT_EQ(height(1), shortHeight);

    // A new list is measured anew, and so is every row at another width.
    model.setEntries({message(4, longText), message(5, "kurz")});
    EXPECT_EQ(height(0), freshHeight(view, model, 0));
    EXPECT_EQ(height(1), shortHeight);
    const int wide = height(0);
    view.resize(1000, 600);
    EXPECT_LT(height(0), wide);
    EXPECT_EQ(height(0), freshHeight(view, model, 0));
}

// Each row is painted once into an image and copied on later frames. Whatever changes what a row
// shows must paint it anew: after each change the list looks exactly like a list that never
// painted before.
TEST(ChatBubbleDelegateTest, KeptRowImagesFollowEveryChange)
{
    Clock::setFixed(QDateTime(QDate(2025, 3, 8), QTime(12, 5)));
    struct Case
    {
        const char *name;
        std::function<void(ChatMessageModel &, ShownList &)> change;
    };
    const Case cases[] = {
        {"reaction",
         [](ChatMessageModel &model, ShownList &) {
             model.entryAt(0).reaction = QStringLiteral("love");
             model.changed(0);
         }},
        {"edited text",
         [](ChatMessageModel &model, ShownList &) {
             model.entryAt(1).message = QStringLiteral("Erledigt, danke!");
             model.changed(1);
         }},
        {"read tick",
         [](ChatMessageModel &model, ShownList &) {
             model.entryAt(1).status = QStringLiteral("read");
             model.changed(1);
         }},
        {"expired",
         [](ChatMessageModel &model, ShownList &) {
             model.entryAt(0).deletedAt = LiveChatStamp::of(QStringLiteral("2025-03-08T12:04:00"));
             model.changed(0);
         }},
        {"width", [](ChatMessageModel &, ShownList &list) { list.view.resize(320, 500); }},
        {"right to left", [](ChatMessageModel &,
                             ShownList &list) { list.view.setLayoutDirection(Qt::RightToLeft); }},
        {"next day",
         [](ChatMessageModel &, ShownList &) {
             Clock::setFixed(QDateTime(QDate(2025, 3, 9), QTime(8, 0)));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clock::setFixed(QDateTime(QDate(2025, 3, 8), QTime(12, 5)));
        ChatMessageModel model;
        model.setEntries({richMessage(1, false), richMessage(2, true)});
        ShownList kept(model, QSize(480, 500), Qt::LeftToRight);
        const QImage first = kept.shot();
        c.change(model, kept);
        const QImage changed = kept.shot();
        ShownList fresh(model, kept.view.size(), kept.view.layoutDirection());
        EXPECT_NE(changed, first);
        EXPECT_EQ(changed, fresh.shot());
    }
    Clock::reset();
}
