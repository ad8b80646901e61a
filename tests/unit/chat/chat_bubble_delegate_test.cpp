#include "widgets/chat/chat_bubble_delegate.h"
#include "widgets/chat/chat_message_model.h"

#include <QListView>

#include <gtest/gtest.h>

namespace chat_bubble_delegate_test {

using Map = nlohmann::ordered_json;

Map message(int id, const std::string &text)
{
    return Map{{"id", id}, {"sender_name", "Eva"}, {"sender_role", "admin"}, {"message", text}};
}

// The height a delegate that has kept nothing gives the row.
int freshHeight(QListView &view, ChatMessageModel &model, int row)
{
    ChatBubbleDelegate fresh(&view);
    return fresh.sizeHint({}, model.index(row)).height();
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
    model.entryAt(0)["message"] = longText;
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
