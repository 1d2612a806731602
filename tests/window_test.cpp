// The window over the real engine and reader, as a person first meets it: the start page,
// "Show me", and the three practice results, each opening its explanation.
#include "check/check.h"
#include "check/row.h"
#include "kit/card.h"
#include "kit/lazy_column.h"
#include "kit/pill.h"
#include "root/root.h"
#include "scratch_mac.h"
#include "screen_world.h"
#include "start/start.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace screens_test;

namespace {

TEST(Window, ShowMeChecksThePracticeLeasesAndEachResultOpensItsExplanation) {
    ScratchMac mac;
    FakeDesktop desktop;
    Model m(desktop);
    Root root(m);
    root.resize(760, 900);
    root.show();
    ASSERT_TRUE(waitFor([&] { return root.findChild<Start*>() != nullptr; }));
    Pill* showMe = find<Pill>(root, "Show me");
    ASSERT_NE(showMe, nullptr);
    showMe->click();

    // The row of answer `at`, brought into view: the column makes rows only for what is in view
    // and reuses them, so a row is asked for again after each opening.
    const auto rowAt = [&](qsizetype at) -> Row* {
        Check* check = root.findChild<Check*>();
        return check && check->list() && at < check->list()->count() ? static_cast<Row*>(check->list()->reveal(at))
                                                                       : nullptr;
    };
    ASSERT_TRUE(waitFor([&] {
        const Check* check = root.findChild<Check*>();
        return check && check->list() && check->list()->count() == 3;
    }));
    settle();
    const QStringList labels = {"Verified", "Changed", "No seal"};
    const QStringList explanations = {"", "One line reads differently", "It shows the same pages as a sealed file"};
    for (int i = 0; i < labels.size(); ++i) {
        Row* row = rowAt(i);
        ASSERT_NE(row, nullptr) << i;
        settle();
        SCOPED_TRACE(row->answer().name.toStdString());
        EXPECT_EQ(row->answer().label, labels[i]);
        EXPECT_FALSE(row->open());
        QTest::mouseClick(row->card(), Qt::LeftButton, {}, QPoint(100, 36));
        settle();
        row = rowAt(i);
        ASSERT_NE(row, nullptr) << i;
        ASSERT_TRUE(row->open());
        ASSERT_NE(row->below(), nullptr);
        const QStringList below = texts(*row->below());
        EXPECT_TRUE(below.contains("Lettings at Practice Lettings")) << below.join(" | ").toStdString();
        if (!explanations[i].isEmpty()) {
            EXPECT_TRUE(below.contains(explanations[i])) << below.join(" | ").toStdString();
        }
    }
    EXPECT_TRUE(texts(root).join(' ').contains("Practice Lettings")) << "the bottom bar names the practice company";
}

}  // namespace
