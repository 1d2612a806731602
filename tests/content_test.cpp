// What a changed picture shows, compared through the real reader, and the reader's refusal
// passed on as the reason no comparison was made.
#include "made_files.h"
#include "model.h"
#include "recording_desktop.h"
#include "scratch_mac.h"
#include "waiting.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// White, 120 by 90, with a blue band over rows 40 to 59. The corners stay plain, so paint in one
// of them is a change in one place.
QImage garden() {
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 40; y < 60; ++y) {
        for (int x = 0; x < picture.width(); ++x) picture.setPixelColor(x, y, QColor(30, 90, 200));
    }
    return picture;
}

class ContentTest : public testing::Test {
protected:
    void SetUp() override {
        model.practice(true);
        // Starting the practice brings answers that no test asked for. They are awaited here,
        // before a test begins a check of its own.
        ASSERT_TRUE(eventually([&] { return !model.starting() && model.example(); }));
        ASSERT_TRUE(answersOf(model));
    }

    // Seals the picture and gives the sealed copy's path and the seal block after its bytes.
    std::pair<QString, QByteArray> sealed(const QString& name, const QByteArray& bytes) {
        model.seal({mac.write(name, bytes)}, QStringLiteral("A garden"), QStringLiteral("Anyone"),
                   QStringLiteral("Sam"));
        const auto records = sealedOf(model);
        // A failed sealing gives an empty path, which the tests assert against before they go on.
        if (!records || records->size() != 1 || !records->front().ok) return {};
        const QString copy = records->front().out.value_or("");
        // Sealing keeps the original bytes at the front of the copy, so whatever follows them is
        // the seal block.
        return {copy, readAll(copy).mid(bytes.size())};
    }

    Answer checkOne(const QString& path) {
        model.check({path}, false);
        const auto answers = answersOf(model);
        return answers && answers->answers.size() == 1 ? answers->answers.front() : Answer::nothing(path);
    }

    ScratchMac mac;
    RecordingDesktop desktop;
    // Declared after `desktop`, which it is built with, and so destroyed before it.
    Model model{desktop};
};

TEST_F(ContentTest, APaintedCornerIsNamedAndTheSameBytesAreVerified) {
    const auto [copy, seal] = sealed("Pictures/garden.png", png(garden()));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(checkOne(copy).good());

    QImage painted = garden();
    // The block covers 25 of 120 columns and 20 of 90 rows, and ends well above the blue band at
    // row 40.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 25; ++x) painted.setPixelColor(x, y, Qt::black);
    }
    // The old seal behind new picture bytes: the file still carries a seal, but not one made for
    // these bytes, hence CHANGED and not NO_SEAL.
    writeAll(copy, png(painted) + seal);
    const Answer changed = checkOne(copy);
    EXPECT_EQ(changed.status, "CHANGED");
    ASSERT_TRUE(changed.content);
    EXPECT_EQ(changed.content->headline, "Part of the picture changed");
    EXPECT_EQ(changed.content->where, QStringList({"It looks different at the top left"}));
    EXPECT_EQ(fact(changed.content->facts, "Size now"), "120 \u00d7 90 pixels");
}

TEST_F(ContentTest, ThePictureSavedAgainWithTheSamePixelsIsSaidToLookTheSame) {
    const QByteArray original = png(garden());
    const auto [copy, seal] = sealed("Pictures/garden.png", original);
    ASSERT_FALSE(copy.isEmpty());
    // The same pixels, stored without compression, as another program might save them.
    const QByteArray again = png(garden(), 100);
    // If both encodings were equal, the file written next would be the sealed copy itself and
    // would test nothing.
    ASSERT_NE(again, original);
    writeAll(copy, again + seal);
    const Answer changed = checkOne(copy);
    EXPECT_EQ(changed.status, "CHANGED");
    ASSERT_TRUE(changed.content);
    EXPECT_EQ(changed.content->headline, "The picture looks the same");
}

TEST_F(ContentTest, TheReadersRefusalIsTheReasonNoComparisonWasMade) {
    const QByteArray original = png(garden());
    const auto [copy, seal] = sealed("Pictures/garden.png", original);
    ASSERT_FALSE(copy.isEmpty());
    // Half of the PNG followed by the whole seal: the seal is still found, while the picture ends
    // too early to be compared.
    writeAll(copy, original.left(original.size() / 2) + seal);
    const Answer cut = checkOne(copy);
    EXPECT_EQ(cut.status, "CHANGED");
    ASSERT_TRUE(cut.content);
    EXPECT_EQ(cut.content->headline, "What changed could not be compared");
    EXPECT_EQ(cut.content->explain, "The picture file is not complete.");
}

}  // namespace
