// The window over the real engine and reader, as a person first meets it: the start page,
// "Show me", and the three practice results, each opening its explanation.
#include "check/row.h"
#include "kit/card.h"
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

    ASSERT_TRUE(waitFor([&] { return shown<Row>(root).size() == 3; }));
    settle();
    const QList<Row*> rows = shown<Row>(root);
    const QStringList labels = {"Verified", "Changed", "No seal"};
    const QStringList explanations = {"", "One line reads differently", "It shows the same pages as a sealed file"};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]->answer().name.toStdString());
        EXPECT_EQ(rows[i]->answer().label, labels[i]);
        EXPECT_FALSE(rows[i]->open());
        QTest::mouseClick(rows[i]->card(), Qt::LeftButton, {}, QPoint(100, 36));
        settle();
        ASSERT_TRUE(rows[i]->open());
        ASSERT_NE(rows[i]->below(), nullptr);
        const QStringList below = texts(*rows[i]->below());
        EXPECT_TRUE(below.contains("Lettings at Practice Lettings")) << below.join(" | ").toStdString();
        if (!explanations[i].isEmpty()) {
            EXPECT_TRUE(below.contains(explanations[i])) << below.join(" | ").toStdString();
        }
    }
    EXPECT_TRUE(texts(root).join(' ').contains("Practice Lettings")) << "the bottom bar names the practice company";
}

}  // namespace
