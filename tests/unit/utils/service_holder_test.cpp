#include "utils/service_holder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The holder lives for the whole run and every service of the binary enters it, so each test
// uses names of its own and looks only at those. The resets note into a list that outlives the
// test: the entries stay and are reset again after every later test.
QStringList &holderTestResets()
{
    static QStringList resets;
    return resets;
}

void holderTestEnter(const QString &name, const QStringList &leansOn)
{
    ServiceHolder::enter(name, leansOn, [name] { holderTestResets() << name; });
}

QStringList holderTestOnly(const QStringList &names, const QString &prefix)
{
    QStringList kept;
    for (const QString &name : names) {
        if (name.startsWith(prefix))
            kept << name;
    }
    return kept;
}

} // namespace

TEST(ServiceHolder, ResetsDependentsBeforeWhatTheyLeanOnWhateverTheOrderTheyWereMade)
{
    // Made in the order a session makes them: the engine first, the session that drives it
    // later; a client leaned on is made last of all.
    holderTestEnter(QStringLiteral("Order.engine"), {QStringLiteral("Order.client")});
    holderTestEnter(QStringLiteral("Order.session"),
                    {QStringLiteral("Order.engine"), QStringLiteral("Order.client")});
    holderTestEnter(QStringLiteral("Order.client"), {});

    const QStringList expected = {QStringLiteral("Order.session"), QStringLiteral("Order.engine"),
                                  QStringLiteral("Order.client")};
    EXPECT_EQ(holderTestOnly(ServiceHolder::resetOrder(), QStringLiteral("Order.")), expected);

    holderTestResets().clear();
    ServiceHolder::resetAll();
    EXPECT_EQ(holderTestOnly(holderTestResets(), QStringLiteral("Order.")), expected);
}

TEST(ServiceHolder, UnrelatedEntriesGoLaterMadeFirstAndEnteringAgainKeepsThePlace)
{
    holderTestEnter(QStringLiteral("Free.first"), {});
    holderTestEnter(QStringLiteral("Free.second"), {});
    holderTestEnter(QStringLiteral("Free.third"), {});
    // Entered again: its place stays, its reset is the new one.
    bool newReset = false;
    ServiceHolder::enter(QStringLiteral("Free.second"), {}, [&newReset] { newReset = true; });

    EXPECT_EQ(holderTestOnly(ServiceHolder::resetOrder(), QStringLiteral("Free.")),
              (QStringList{QStringLiteral("Free.third"), QStringLiteral("Free.second"),
                           QStringLiteral("Free.first")}));
    ServiceHolder::resetAll();
    EXPECT_TRUE(newReset);
    // The reset refers to this test's local: put a harmless one back.
    ServiceHolder::enter(QStringLiteral("Free.second"), {}, [] {});
}

TEST(ServiceHolder, NamesAMissingEntryAndACircle)
{
    holderTestEnter(QStringLiteral("Loose.user"), {QStringLiteral("Loose.misspelt")});
    EXPECT_TRUE(ServiceHolder::missingNames().contains(QStringLiteral("Loose.misspelt")));

    holderTestEnter(QStringLiteral("Ring.a"), {QStringLiteral("Ring.b")});
    holderTestEnter(QStringLiteral("Ring.b"), {QStringLiteral("Ring.a")});
    const QStringList circular = ServiceHolder::circularNames();
    EXPECT_TRUE(circular.contains(QStringLiteral("Ring.a")));
    EXPECT_TRUE(circular.contains(QStringLiteral("Ring.b")));
    // Every entry is still reset, the circle later made first.
    holderTestResets().clear();
    ServiceHolder::resetAll();
    EXPECT_EQ(holderTestOnly(holderTestResets(), QStringLiteral("Ring.")),
              (QStringList{QStringLiteral("Ring.b"), QStringLiteral("Ring.a")}));
    // Break the circle again, so later tests of the binary see none.
    holderTestEnter(QStringLiteral("Ring.b"), {});
    holderTestEnter(QStringLiteral("Loose.user"), {});
}

TEST(ServiceHolder, TheServicesOfTheAppLeanOnNoMissingNameAndFormNoCircle)
{
    // Whatever the tests before made: a misspelt name or a circle would reorder the resets
    // without a word.
    EXPECT_TRUE(ServiceHolder::circularNames().isEmpty())
        << ServiceHolder::circularNames().join(u' ').toStdString();
}
