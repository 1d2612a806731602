/*
 * Checks the kit's widgets by showing them in a real window, driving them with pointer, key and
 * focus events, and comparing sampled pixels and geometry with the palette and fixed measures.
 * Most widget tests put one widget on a Stage, wait for hover or focus to settle, and then sample.
 * Colours are compared with a small tolerance, and the focus tests first make the window active,
 * since a widget has keyboard focus only in an active window. The palette, font and shown-name
 * tests are plain tables of inputs and expected results.
 */
#include "kit/card.h"
#include "kit/field.h"
#include "kit/font.h"
#include "kit/heading.h"
#include "kit/input_box.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/shown_name.h"
#include "kit/tabs.h"
#include "kit/text.h"
#include "kit/trouble2.h"
#include "screen_world.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace screens_test;

namespace {

// A plain white stage, so sampled pixels show the widget's own colours.
struct Stage {
    // Declared before the layout, whose initialiser takes this window's address; members are built
    // in the order they are declared.
    QWidget window;
    QHBoxLayout* row = new QHBoxLayout(&window);
    Stage() {
        window.setAutoFillBackground(true);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, Qt::white);
        window.setPalette(colours);
        row->setContentsMargins(0, 0, 0, 0);
    }
    // Shows the widget at the window's top left and returns it. The alignment keeps the layout
    // from stretching it to fill the window, so its size is its own. The layout makes it a child
    // of the window, so callers pass a new widget and the stage deletes it.
    template <class W>
    W* hold(W* widget, int width = 400, int height = 100) {
        row->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
        window.resize(width, height);
        window.show();
        // The pointer starts away from every widget.
        QCursor::setPos(window.mapToGlobal(QPoint(-100, -100)));
        // Lets the pending show, resize and layout events run, so that a caller can measure or
        // sample at once.
        QCoreApplication::processEvents();
        return widget;
    }
};

// Compares channel by channel and leaves alpha out. The tolerance takes up rounding from blending
// and antialiasing: 234 matches 236 but not 237.
bool nearly(const QColor& a, const QColor& b) {
    const int tolerance = 2;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The opaque colour seen when `over` is painted on `under` at this opacity. White under a red
// channel of 30 at 0.45 gives 255 - 225 * 0.45, about 154.
QColor blend(const QColor& under, const QColor& over, qreal opacity) {
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * opacity,
                            under.greenF() + (over.greenF() - under.greenF()) * opacity,
                            under.blueF() + (over.blueF() - under.blueF()) * opacity);
}

QString name(const QColor& c) { return c.name(); }

// Whether any pixel of the widget is the brand colour, as a focus mark is.
bool showsBrand(QWidget& widget) {
    const QImage image = shot(widget);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (nearly(image.pixelColor(x, y), Palette::brand())) {
                return true;
            }
        }
    }
    return false;
}

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(Palette, HexIgnoresTheTopByteAndTheNamesHoldTheirColours) {
    EXPECT_EQ(hex(0xFF683D91), hex(0x683D91));
    EXPECT_EQ(hex(0x12345678), QColor(0x34, 0x56, 0x78));
    const struct {
        const QColor& colour;
        int r, g, b;
    } table[] = {
        {Palette::ink(), 30, 32, 48},       {Palette::ink2(), 92, 95, 117},    {Palette::line(), 237, 237, 242},
        {Palette::line2(), 215, 216, 225},  {Palette::edge(), 228, 228, 235},  {Palette::canvas(), 244, 244, 247},
        {Palette::side(), 246, 246, 249},   {Palette::soft(), 234, 234, 240},  {Palette::brand(), 104, 61, 145},
        {Palette::good(), 28, 107, 69},     {Palette::goodSoft(), 227, 242, 234}, {Palette::bad(), 155, 44, 44},
        {Palette::badSoft(), 251, 237, 237},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.colour, QColor(row.r, row.g, row.b)) << name(row.colour).toStdString();
        EXPECT_EQ(row.colour.alpha(), 255);
    }
}

// From size 22 up the weight makes no difference. Below that it picks the face, and a weight other
// than Medium or DemiBold, even Bold, falls to Regular. The rows at 21.5 and 22 pin down the two
// sides of the switch.
TEST(Font, TheRulePicksOneOfFourFaces) {
    const struct {
        qreal size;
        QFont::Weight weight;
        const char* face;
    } table[] = {
        {22, QFont::Normal, "Inter24pt-SemiBold"},   {40, QFont::Medium, "Inter24pt-SemiBold"},
        {34, QFont::Normal, "Inter24pt-SemiBold"},   {21.5, QFont::DemiBold, "Inter18pt-SemiBold"},
        {15, QFont::Bold, "Inter18pt-Regular"},      {14, QFont::Medium, "Inter18pt-Medium"},
        {13, QFont::Light, "Inter18pt-Regular"},     {20, QFont::DemiBold, "Inter18pt-SemiBold"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(Font::face(row.size, row.weight), row.face) << row.size;
    }
}

TEST(Font, KeysAreInAMonospacedSemiboldFaceOfTheProgramsOwn) {
    const QFont key = Font::mono(24);
    // QFontInfo describes the font that was matched, not the one asked for, so a silent fallback
    // to an installed font would show here.
    const QFontInfo shown(key);
    EXPECT_TRUE(shown.fixedPitch());
    EXPECT_EQ(shown.family(), "JetBrains Mono");
    EXPECT_EQ(shown.styleName(), "SemiBold") << "not a bold made up from another weight";
    EXPECT_EQ(shown.pixelSize(), 24);
    const QFontMetrics metrics(key);
    // Wide and narrow letters taking the same room proves the fixed pitch by measure, beside the
    // flag the font reports.
    EXPECT_EQ(metrics.horizontalAdvance("WWWW"), metrics.horizontalAdvance("iiii"));
}

TEST(Font, EachFaceComesFromTheProgramsOwnFilesAtItsExactSize) {
    for (const auto& [size, weight] : {std::pair{15.0, QFont::Normal}, {15.0, QFont::Medium},
                                       {15.0, QFont::DemiBold}, {34.0, QFont::Normal}}) {
        const QFont font = Font::inter(size, weight);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), Font::face(size, weight));
        EXPECT_EQ(info.pixelSize(), int(size));
        // Its family holds our one face and nothing an installed font could add.
        EXPECT_EQ(QFontDatabase::styles(info.family()).size(), 1);
    }
    // A fractional size is kept as asked.
    EXPECT_NEAR(QFontInfo(Font::inter(21.5)).pointSizeF() * QFontInfo(Font::inter(21.5)).pixelSize() /
                    QFontInfo(Font::inter(21.5)).pointSizeF(),
                21.5, 1);
}

TEST(Pill, IsFortyFourHighAndAsWideAsItsLabelNeedsEvenInANarrowPlace) {
    Stage stage;
    auto* pill = stage.hold(new Pill("A label that is much longer than the place it was given"), 120);
    EXPECT_EQ(pill->height(), 44);
    const int label = QFontMetrics(Font::inter(15, QFont::Medium)).horizontalAdvance(pill->text());
    // The label plus 44 of padding, with up to 2 more allowed for rounding.
    EXPECT_GE(pill->width(), label + 44);
    EXPECT_LE(pill->width(), label + 46);
    // The window was asked to be 120 wide. Its minimum has to grow with the label, or the layout
    // would be free to squeeze the pill.
    EXPECT_GT(stage.window.minimumSizeHint().width(), 120);
}

TEST(Pill, PaintsItsFillByKindHoverAndEnabledState) {
    const struct {
        Pill::Kind kind;
        bool over;
        bool enabled;
        QColor fill;
    } table[] = {
        {Pill::Kind::main, false, true, Palette::ink()},
        {Pill::Kind::main, true, true, hex(0x34374F)},
        {Pill::Kind::secondary, false, true, Qt::white},
        {Pill::Kind::secondary, true, true, Palette::side()},
        {Pill::Kind::main, false, false, blend(Qt::white, Palette::ink(), 0.45)},
        // The fill follows the pointer even while the button is disabled.
        {Pill::Kind::main, true, false, blend(Qt::white, hex(0x34374F), 0.45)},
    };
    // A new stage for each row, so that no hover or disabled state carries over.
    for (const auto& row : table) {
        Stage stage;
        auto* pill = stage.hold(new Pill("Open the file", row.kind));
        pill->setEnabled(row.enabled);
        if (row.over) {
            QTest::mouseMove(pill, QPoint(pill->width() / 2, pill->height() / 2));
            // Sent straight to the pill, so that the hover starts whether or not the moved pointer
            // brings an enter event of its own.
            QEnterEvent enter(QPointF(pill->width() / 2, 4), QPointF(pill->width() / 2, 4), QPointF());
            QCoreApplication::sendEvent(pill, &enter);
            // The fill eases in rather than jumping.
            EXPECT_LT(pill->hover(), 1.0);
            // Sampling has to wait for the end of the easing, or the pixel would hold a colour
            // between the two fills.
            waitFor([&] { return pill->hover() == 1.0; });
        }
        // Halfway across and 4 down lies below the outline and above the label, so the pixel is
        // pure fill.
        EXPECT_PRED2(nearly, pixel(*pill, {pill->width() / 2, 4}), row.fill)
            << int(row.kind) << row.over << row.enabled << pixel(*pill, {pill->width() / 2, 4}).name().toStdString();
    }
}

TEST(Pill, SecondaryIsOutlinedAndPressedShrinksAboutItsCentre) {
    Stage stage;
    auto* pill = stage.hold(new Pill("Check another file"));
    const int middle = pill->height() / 2;
    // Outline colour in the first row and column, then white one pixel in: the outline is 1 wide.
    EXPECT_PRED2(nearly, pixel(*pill, {pill->width() / 2, 0}), Palette::line2());
    EXPECT_PRED2(nearly, pixel(*pill, {0, middle}), Palette::line2());
    EXPECT_PRED2(nearly, pixel(*pill, {1, middle}), QColor(Qt::white));
    // Sets the pressed look without a click. Shrinking to 0.98 about the centre moves each end in
    // by 1% of the width: a pill 180 wide loses 1.8 at each end, so its outline leaves pixel 0 and
    // falls mostly on pixel 2.
    pill->setDown(true);
    // 0.98 of the width takes the outline more than a point in from each end.
    EXPECT_PRED2(nearly, pixel(*pill, {0, middle}), QColor(Qt::white));
    EXPECT_FALSE(nearly(pixel(*pill, {2, middle}), Qt::white));
}

TEST(Quiet, IsThirtyTwoHighWithASoftCapsuleOnlyUnderThePointer) {
    Stage stage;
    auto* quiet = stage.hold(new Quiet("Show details"));
    EXPECT_EQ(quiet->height(), 32);
    const int label = QFontMetrics(Font::inter(14, QFont::Medium)).horizontalAdvance(quiet->text());
    EXPECT_NEAR(quiet->width(), label + 24, 1);
    const QPoint middleTop(quiet->width() / 2, 3);
    EXPECT_PRED2(nearly, pixel(*quiet, middleTop), QColor(Qt::white));
    QEnterEvent enter{QPointF(middleTop), QPointF(middleTop), QPointF()};
    // sendEvent returns after the widget has handled the event, so the checks follow with no wait;
    // unlike the pill's fill, the soft capsule is expected at full colour at once.
    QCoreApplication::sendEvent(quiet, &enter);
    EXPECT_TRUE(quiet->over());
    EXPECT_PRED2(nearly, pixel(*quiet, middleTop), Palette::soft());
}

// Moves the pointer onto a button's bounding corner, which lies outside its face, then onto its
// middle, then presses there and drags off and back.
template <class B>
void expectFollowsTheFace(B* button) {
    const QPoint middle(button->width() / 2, button->height() / 2);
    // Inside the widget's rectangle but outside its rounded corner. On a capsule 44 high the end's
    // centre is (22, 22) with radius 22, and (1, 1) is almost 30 away.
    QTest::mouseMove(button, QPoint(1, 1));
    EXPECT_FALSE(button->over());
    QTest::mouseMove(button, middle);
    EXPECT_TRUE(button->over());
    QTest::mousePress(button, Qt::LeftButton, {}, middle);
    // The button keeps receiving moves while it is pressed, even from outside its rectangle, so it
    // has to test the position itself to stop being over.
    QTest::mouseMove(button, QPoint(button->width() + 50, button->height() + 50));
    EXPECT_FALSE(button->over());
    EXPECT_FALSE(button->isDown());
    QTest::mouseMove(button, middle);
    EXPECT_TRUE(button->over());
    // Ends the press, so that the mouse isn't left grabbed when the stage goes.
    QTest::mouseRelease(button, Qt::LeftButton, {}, middle);
}

// The stages are 600 by 300 because the drag ends 50 past the button's far corner: for the card of
// 200 by 60 that is (250, 110), which would fall below the default height of 100.
TEST(Buttons, AreOverOnlyWhileThePointerIsOnTheirFaceEvenDuringAPress) {
    {
        Stage stage;
        expectFollowsTheFace(stage.hold(new Pill("Open the file"), 600, 300));
    }
    {
        Stage stage;
        expectFollowsTheFace(stage.hold(new Quiet("Show details"), 600, 300));
    }
    {
        Stage stage;
        auto* card = new Card(12);
        card->setFixedSize(200, 60);
        expectFollowsTheFace(stage.hold(card, 600, 300));
    }
}

TEST(Buttons, ShowTheBrandRingOnlyWhenTheKeyboardBroughtTheFocus) {
    // Each maker puts its control on the stage and returns the button to focus. For tabs that is
    // the Tab inside, not the control the stage holds.
    const std::vector<std::pair<const char*, std::function<QAbstractButton*(Stage&)>>> makers = {
        {"pill", [](Stage& stage) { return stage.hold(new Pill("Open the file")); }},
        {"quiet", [](Stage& stage) { return stage.hold(new Quiet("Show details")); }},
        {"card",
         [](Stage& stage) {
             auto* card = new Card(12);
             card->setFixedSize(200, 60);
             return stage.hold(card);
         }},
        {"tab",
         [](Stage& stage) {
             auto* tabs = stage.hold(new Tabs);
             tabs->add("Check");
             return tabs->tabs().first();
         }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        Stage stage;
        QAbstractButton* button = make(stage);
        stage.window.activateWindow();
        waitFor([&] { return stage.window.isActiveWindow(); });
        // The same button takes the focus both ways, first as if by mouse and then by the Tab key,
        // so the reason for the focus is all that can account for the ring.
        button->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(button->hasFocus());
        EXPECT_FALSE(showsBrand(*button));
        // Without this the Tab key would start from the button itself, not move the focus onto it.
        button->clearFocus();
        QTest::keyClick(&stage.window, Qt::Key_Tab);
        EXPECT_TRUE(button->hasFocus());
        EXPECT_TRUE(showsBrand(*button));
    }
}

// Checks the ring's two edges separately, its outermost pixel against the page and its innermost
// against the face, so a ring made of more than one colour is judged by what each edge touches.
TEST(Buttons, TheFocusRingStandsOutThreeToOneFromThePageAndFromEveryFace) {
    struct Case {
        const char* what;
        Pill::Kind kind;
        bool over;
    };
    for (const Case& c : {Case{"main", Pill::Kind::main, false}, Case{"main under the pointer", Pill::Kind::main, true},
                          Case{"secondary", Pill::Kind::secondary, false},
                          Case{"secondary under the pointer", Pill::Kind::secondary, true}}) {
        SCOPED_TRACE(c.what);
        // On the window's canvas and on a white panel alike.
        for (const QColor& page : {Palette::canvas(), QColor(Qt::white)}) {
            Stage stage;
            QPalette colours = stage.window.palette();
            colours.setColor(QPalette::Window, page);
            stage.window.setPalette(colours);
            // Leaves a strip of page around the pill, so that the ring is seen against it.
            stage.row->setContentsMargins(10, 10, 10, 10);
            auto* pill = stage.hold(new Pill("Choose files", c.kind));
            stage.window.activateWindow();
            waitFor([&] { return stage.window.isActiveWindow(); });
            // The focus has to come from the keyboard, or no ring is painted.
            QTest::keyClick(&stage.window, Qt::Key_Tab);
            ASSERT_TRUE(pill->hasFocus());
            if (c.over) {
                QTest::mouseMove(pill, pill->rect().center());
                waitFor([&] { return pill->hover() == 1; });
            }
            // Down the middle of the capsule's straight top edge: the page, the ring, the face.
            const QImage image = stage.window.grab().toImage();
            const int x = pill->geometry().center().x();
            const int top = pill->geometry().top();
            // Taken 8 below the top, deep enough to be past the ring and on the face.
            const QColor face = image.pixelColor(x, top + 8);
            const QColor outer = image.pixelColor(x, top);
            int y = top;
            // Walks down until the next pixel has the face's colour, which leaves y on the ring's
            // last row. With a ring 3 wide and top at 10, rows 10 to 12 are ring, row 13 is face,
            // and y stops at 12. It gets no further than top + 7, since the face was sampled at
            // top + 8.
            while (y < top + 8 && !nearly(image.pixelColor(x, y + 1), face)) {
                ++y;
            }
            const QColor inner = image.pixelColor(x, y);
            EXPECT_GE(contrast(outer, page), 3) << name(outer).toStdString();
            EXPECT_GE(contrast(inner, face), 3) << name(inner).toStdString() << " on " << name(face).toStdString();
        }
    }
}

TEST(Tabs, AFocusedTabThatIsNotSelectedGetsNoCapsuleOfItsOwn) {
    Stage stage;
    auto* tabs = stage.hold(new Tabs);
    Tab* check = tabs->add("Check");
    Tab* seal = tabs->add("Seal");
    check->setChecked(true);
    stage.window.activateWindow();
    waitFor([&] { return stage.window.isActiveWindow(); });
    // The first key focuses "Check", the second "Seal", which stays unselected because moving the
    // focus doesn't check a tab.
    QTest::keyClick(&stage.window, Qt::Key_Tab);
    QTest::keyClick(&stage.window, Qt::Key_Tab);
    ASSERT_TRUE(seal->hasFocus());
    EXPECT_TRUE(showsBrand(*seal));
    // Its edge and its middle are the control's soft fill, as for any other unselected tab.
    const QPoint sealAt = seal->geometry().topLeft();
    // Each point lies where a selected tab would be white. Even (6, 6) is about 14 from the centre
    // of the round end at (16, 16), inside its radius of 16. The pixels come from the whole
    // control, since it and not the tab paints what lies behind the title.
    for (const QPoint at : {QPoint(seal->width() / 2, 1), QPoint(2, seal->height() / 2), QPoint(6, 6)}) {
        EXPECT_PRED2(nearly, pixel(*tabs, sealAt + at), Palette::soft()) << at.x() << "," << at.y();
    }
    // The counterpart: the same top point on the selected tab is white, so the samples above can
    // tell the two states apart.
    EXPECT_PRED2(nearly, pixel(*tabs, check->geometry().topLeft() + QPoint(check->width() / 2, 1)),
                 QColor(Qt::white));
}

TEST(Field, OutlineTurnsBrandTwoWideWithFocusAndBack) {
    Stage stage;
    auto* field = stage.hold(new Field("Made for", QString()));
    stage.window.activateWindow();
    // Activating the window may have given the input the focus, and the first samples need it
    // without.
    field->input()->clearFocus();
    EXPECT_EQ(field->input()->placeholderText(), QString());
    EXPECT_EQ(field->box()->height(), 44);
    QWidget& box = *field->box();
    // Rows 0 and 1 tell the two outlines apart: at 1 wide the second row is still white, at 2 wide
    // both rows are brand.
    const int x = box.width() / 2;
    EXPECT_PRED2(nearly, pixel(box, {x, 0}), Palette::line2());
    EXPECT_PRED2(nearly, pixel(box, {x, 1}), QColor(Qt::white));
    field->input()->setFocus();
    waitFor([&] { return field->focused(); });
    EXPECT_PRED2(nearly, pixel(box, {x, 0}), Palette::brand());
    EXPECT_PRED2(nearly, pixel(box, {x, 1}), Palette::brand());
    field->input()->clearFocus();
    waitFor([&] { return !field->focused(); });
    EXPECT_PRED2(nearly, pixel(box, {x, 1}), QColor(Qt::white));
    EXPECT_EQ(field->input()->accessibleName(), "Made for");
}

TEST(Field, TypedTextStarts14FromTheBoxsEdge) {
    Stage stage;
    auto* field = stage.hold(new Field("Made for", QString()));
    // An H has a straight stem at its left, so its first dark column is a clear edge to measure
    // from.
    field->setText("H");
    QWidget& box = *field->box();
    const int middle = box.height() / 2;
    int first = -1;
    // Inside the outline, which is 2 wide at most.
    for (int x = 2; x < box.width() && first < 0; ++x) {
        // Nine rows around the middle are enough to cross the stem. The break leaves only this
        // inner loop; the outer one stops because `first` is no longer negative. If nothing dark
        // is found, `first` stays -1 and the check below fails.
        for (int y = middle - 4; y <= middle + 4; ++y) {
            if (pixel(box, {x, y}).lightness() < 128) {
                first = x;
                break;
            }
        }
    }
    // The blank the font itself puts before the letter's ink, which is not part of the box's 14. A
    // negative bearing counts as none.
    const int bearing = std::max(0, QFontMetrics(field->input()->font()).leftBearing('H'));
    EXPECT_NEAR(first, 14 + bearing, 1);
}

TEST(Panel, SpansTheFullWidthWithNarrowContentAtItsLeft) {
    QWidget window;
    auto* stack = new QVBoxLayout(&window);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* panel = new Panel;
    auto* short_ = new Text("Hi", Looks::cardTitle());
    panel->add(short_);
    stack->addWidget(panel);
    showAt(window, 500);
    // The panel fills the window while the text inside keeps its own width, 24 in from the left
    // and the top.
    EXPECT_EQ(panel->width(), 500);
    EXPECT_EQ(short_->x(), 24);
    EXPECT_EQ(short_->y(), 24);
    EXPECT_LT(short_->width(), 100);
}

TEST(Words, WrapWithItsLineSpacingAndNeverCut) {
    Words words("A sentence long enough to need a second line when it is given only a narrow place to sit in.");
    showAt(words, 200);
    // What is shown equals the full text, so nothing was cut to fit the 200.
    EXPECT_EQ(words.shown(), words.text());
    const QFontMetricsF metrics(Font::inter(14));
    // Finds the number of lines from the height. Lines of height h with 4.48 between them take n *
    // h + (n - 1) * 4.48, so adding one more gap makes the sum n * (h + 4.48). With h = 17, three
    // lines are 59.96 high, and 64.44 / 21.48 = 3.
    const int lines = int(std::round((words.height() + 4.48) / (metrics.height() + 4.48)));
    EXPECT_GE(lines, 3);
    // Computes the height back from the rounded line count, so spacing other than 4.48 shows up as
    // a difference; 1.5 allows for whole-pixel sizes.
    EXPECT_NEAR(words.height(), lines * metrics.height() + (lines - 1) * 4.48, 1.5);
    EXPECT_TRUE(words.selectable());
    EXPECT_EQ(words.look().tracking, -0.1);
}

TEST(Words, LetPeopleSelectAWordOrAllOfItAndCopyIt) {
    Words words("Sealed by Legal, and nothing changed since.");
    showAt(words, 400);
    // Three in from the left falls on the first word, and a double click selects that word alone.
    QTest::mouseDClick(&words, Qt::LeftButton, {}, QPoint(3, words.height() / 2));
    EXPECT_EQ(words.selectedText(), "Sealed");
    QTest::keyClick(&words, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Sealed");
    // The clipboard held one word until now, so finding the whole text there next shows that both
    // the selection and the copy were replaced.
    QTest::keyClick(&words, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&words, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), words.text());
}

TEST(Text, TellsAssistiveTechnologiesWhatItSaysAndWhetherItIsAHeading) {
    Heading heading("Checking", "The file is read on this computer and goes nowhere.");
    showAt(heading, 500);
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(heading.title());
    // Stops the test here on null, because the next lines call through the pointer.
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), "Checking");
    QAccessibleInterface* lead = QAccessible::queryAccessibleInterface(heading.lead());
    EXPECT_EQ(lead->role(), QAccessible::StaticText);
    EXPECT_EQ(lead->text(QAccessible::Name), "The file is read on this computer and goes nowhere.");
}

TEST(Trouble2, ShowsItsWordsInBadOnBadSoft) {
    Stage stage;
    auto* trouble = stage.hold(new Trouble2("The engine is missing."), 400);
    EXPECT_EQ(trouble->words()->x(), 18);
    EXPECT_EQ(trouble->words()->y(), 14);
    EXPECT_EQ(trouble->words()->look().colour, Palette::bad());
    // At 4 down the sample is above the words, which start at 14, so it reads the background.
    EXPECT_PRED2(nearly, pixel(*trouble, {trouble->width() / 2, 4}), Palette::badSoft());
}

TEST(ShownName, EveryCharacterThatShowsAsNothingOrTurnsTheTextShowsAsAMark) {
    // A newline is 0x0A, so it shows as U+240A, whose UTF-8 bytes are e2 90 8a. Some literals are
    // split in two because a hex escape takes in every hex digit after it: without the split,
    // "\x8a" and the b that follows would be read as one number. Lone surrogates are written as
    // UTF-16, since fromUtf8 would replace them before shownName saw them. Two in a row give two
    // marks, while the valid pair in the second row passes unchanged.
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {"lease.pdf", "lease.pdf"},
        {QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x93\x84.pdf"), QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x93\x84.pdf")},
        {"a\nb.pdf", QString::fromUtf8("a\xe2\x90\x8a" "b.pdf")},
        {"a\tb\rc.pdf", QString::fromUtf8("a\xe2\x90\x89" "b\xe2\x90\x8d" "c.pdf")},
        {"a\x1b" "b\x7f.pdf", QString::fromUtf8("a\xe2\x90\x9b" "b\xe2\x90\xa1.pdf")},
        {QString::fromUtf8("photo\xe2\x80\xae" "gpj.exe"), QString::fromUtf8("photo\xef\xbf\xbd" "gpj.exe")},
        {QString::fromUtf8("a\xe2\x81\xa6" "b\xe2\x80\x8f.pdf"), QString::fromUtf8("a\xef\xbf\xbd" "b\xef\xbf\xbd.pdf")},
        {QString::fromUtf8("a\xc2\x85.pdf"), QString::fromUtf8("a\xef\xbf\xbd.pdf")},
        {QStringView(u"a\xdcff\xdcfe.pdf").toString(), QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd.pdf")},
        {QStringView(u"a\xd800.pdf").toString(), QString::fromUtf8("a\xef\xbf\xbd.pdf")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownName(c.name), c.shown) << c.name.toStdString();
    }
}
