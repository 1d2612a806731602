/*
 * Tests how one answer is shown: as a page of its own, as a row that opens to an explanation, and
 * through the label, explanation and facts those are made of. Answers are built by hand from a few
 * constants, and most tests change a copy to bring out one rule. Widgets are shown at a fixed
 * width and then checked by their texts, geometry, painted pixels and accessible interface. A row
 * opens with a motion, so its explanation is read only after waiting for the effect on it to go.
 * What the buttons ask for is read from the fake desktop.
 */
#include "check/label2.h"
#include "check/one.h"
#include "check/row.h"
#include "check/why.h"
#include "kit/block.h"
#include "kit/card.h"
#include "kit/chevron.h"
#include "kit/facts.h"
#include "kit/palette.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "kit/text.h"
#include "path_bytes.h"
#include "screen_world.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>

using namespace screens_test;

namespace {

// Leaves out facts, details and content, so a test adds just what it is about. `ok` is set apart
// from `status`, which lets the label test make answers where the two disagree.
Answer make(const QString& status, const QString& label, bool ok = false) {
    Answer a;
    a.file = "/h/lease.pdf";
    a.name = "lease.pdf";
    a.status = status;
    a.ok = ok;
    a.label = label;
    a.reason = "The reason in one sentence.";
    return a;
}

// The tests change copies of these three constants, so one test cannot affect another.
const Answer verified = make("VERIFIED", "Verified", true);
const Answer unsealed = make("NO_SEAL", "No seal");
const Answer changed = make("CHANGED", "Changed");

// The headline, the explanation, the closing words on what was compared, and the places that
// differ, each of which gets a block of its own.
Answer::Content comparison(QStringList where = {"Page 2: Monthly rent 1,200 became 1,900"}) {
    return {"The rent was changed", "The text of page 2 differs from the sealed version.",
            "Only the text and the pictures were compared.", where, std::nullopt};
}

// The sum of the differences in red, green and blue, from 0 for the same colour to 765 between
// black and white. It allows a small tolerance where painted colours are rounded or blended.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour of a label's capsule, and the colour of its text: the pixel least like the fill.
std::pair<QColor, QColor> tones(QWidget& label) {
    const QImage image = shot(label);
    // Two pixels below the top edge and halfway across: inside the capsule but above its words.
    const QColor fill = image.pixelColor(image.width() / 2, 2);
    // Starts as the fill, so a label without any visible words gives the same colour twice.
    QColor text = fill;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (distance(image.pixelColor(x, y), fill) > distance(text, fill)) {
                text = image.pixelColor(x, y);
            }
        }
    }
    return {fill, text};
}

}  // namespace

// The tone follows status and `ok` together: the good tone needs both, a file without a seal stays
// neutral whatever `ok` says, and everything else in the table is bad, even a "VERIFIED" that is
// not ok.
TEST(Label2, PaintsTheAnswersToneAtItsFixedSize) {
    Answer nothing = Answer::nothing("/h/far.pdf");
    Answer okButNotVerified = make("NO_SEAL", "No seal", true);
    Answer verifiedButNotOk = make("VERIFIED", "Verified", false);
    const struct {
        const char* what;
        Answer answer;
        QColor text, fill;
    } table[] = {
        {"good", verified, Palette::good(), Palette::goodSoft()},
        {"no seal", unsealed, Palette::ink(), Palette::soft()},
        {"no seal, though ok", okButNotVerified, Palette::ink(), Palette::soft()},
        {"changed", changed, Palette::bad(), Palette::badSoft()},
        {"not checked", nothing, Palette::bad(), Palette::badSoft()},
        {"verified, but not ok", verifiedButNotOk, Palette::bad(), Palette::badSoft()},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        Label2 label(row.answer);
        // No layout holds this label, so it has to be given its own preferred size before its
        // pixels and width are read.
        label.resize(label.sizeHint());
        const auto [fill, text] = tones(label);
        EXPECT_LE(distance(fill, row.fill), 3) << fill.name().toStdString();
        // More tolerance than for the fill, because the edges of thin letters are blended with
        // what lies behind them.
        EXPECT_LE(distance(text, row.text), 12) << text.name().toStdString();
        EXPECT_EQ(label.height(), 28);
        const qreal words = QFontMetricsF(Looks::label(row.text).font).horizontalAdvance(row.answer.label);
        EXPECT_NEAR(label.width(), words + 24, 1);
    }
}

// The tooltip the card shows when the pointer rests on it.
QString tipOf(Row& row) {
    // Sent directly to the card, so the test need not wait for a pointer to rest. Both points name
    // the same spot, once in the card and once on the screen.
    QHelpEvent rest(QEvent::ToolTip, QPoint(100, 36), row.card()->mapToGlobal(QPoint(100, 36)));
    QCoreApplication::sendEvent(row.card(), &rest);
    // Read before it is hidden: QToolTip holds one tip for the whole application, and the next row
    // tested must not find this one.
    const QString tip = QToolTip::text();
    QToolTip::hideText();
    return tip;
}

// Opens the row and gives the texts its explanation begins with, before the facts.
QStringList openedTexts(Row& row) {
    // A press toggles the row, so it has to be closed when this is called.
    row.card()->click();
    // The explanation exists from the start of the motion but carries an effect until it is wholly
    // shown, so both conditions are needed.
    waitFor([&] { return row.below() && row.below()->graphicsEffect() == nullptr; });
    return texts(*row.below());
}

TEST(One, ShowsTheAnswerAndOffersWhatFitsIt) {
    FakeDesktop desktop;
    Model m(desktop);
    // Only a good file gets "Open the file" as its main button. For the others the main button
    // leads on to another check, and the file can only be shown in its folder.
    const struct {
        const char* what;
        Answer answer;
        QColor colour;
        QString first, second;
    } table[] = {
        {"good", verified, Palette::good(), "Open the file", "Check another file"},
        {"no seal", unsealed, Palette::ink(), "Check another file", "Show in folder"},
        {"not checked", Answer::nothing("/h/far.pdf"), Palette::bad(), "Check another file", "Show in folder"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        One one(m, row.answer);
        showAt(one, 576);
        // Without facts or content there is nothing to explain: three lines, then the buttons.
        EXPECT_EQ(texts(one), QStringList({row.answer.label, row.answer.name, row.answer.reason}));
        auto* verdict = find<Text>(one, row.answer.label);
        EXPECT_TRUE(verdict->heading());
        EXPECT_EQ(verdict->look().colour, row.colour);
        EXPECT_EQ(pills(one), QStringList({row.first, row.second}));
        EXPECT_EQ(one.first()->kind(), Pill::Kind::main);
        EXPECT_EQ(one.second()->kind(), Pill::Kind::secondary);
        // The gap between the buttons. QRect's right is the last column inside the rectangle,
        // hence the extra 1 taken off.
        EXPECT_EQ(one.second()->x() - one.first()->geometry().right() - 1, 12);
        EXPECT_EQ(one.first()->x(), 0);
    }

    One failed(m, changed);
    showAt(failed, 576);
    failed.second()->click();
    EXPECT_EQ(desktop.shown, QStringList{"/h/lease.pdf"});
    // Where no file manager answers and the folder does not open either, the page says so.
    const QString unshown = "No file manager answered, and the folder could not be opened either.";
    EXPECT_FALSE(texts(failed).contains(unshown));
    // The fake desktop now fails to show files, so the same button has to lead to the message
    // instead.
    desktop.showable = false;
    failed.second()->click();
    EXPECT_TRUE(texts(failed).contains(unshown));
    Row row(m, changed, false);
    showAt(row, 576);
    const QStringList before = openedTexts(row);
    EXPECT_FALSE(before.contains(unshown));
    // The last button of the explanation is "Show in folder", and for a changed file it is the
    // only one.
    shown<Quiet>(*row.below()).last()->click();
    // The message is added after the texts already there, and none of them goes away.
    EXPECT_EQ(texts(*row.below()), before + QStringList{unshown});
    desktop.showable = true;

    // "Open the file" checks it once more and opens it while it is still good.
    One sound(m, verified);
    showAt(sound, 576);
    // The engine's output for the repeated check, which has to call the file good before it is
    // opened.
    fake::prints({files({"/h/lease.pdf"}), good("/h/lease.pdf"), done("1 file checked")});
    sound.first()->click();
    // The repeated check ends some events after the click, so the opened file has to be waited
    // for.
    EXPECT_TRUE(waitFor([&] { return desktop.opened == QStringList{"/h/lease.pdf"}; }));
}

TEST(Row, ShortensItsNameInTheMiddleAndItsLineAtTheEnd) {
    FakeDesktop desktop;
    Model m(desktop);
    Answer longOne = unsealed;
    // The start and the end differ from the middle, so the test can tell that the cut falls in the
    // middle and both ends survive.
    longOne.name = "The first words of a very long name " + QString("that goes on ").repeated(8) + "and its end.pdf";
    longOne.reason = "It carries no seal, " + QString("and this line is far too long to fit, ").repeated(4);
    longOne.content = comparison();
    Row row(m, longOne, false);
    showAt(row, 576);
    // The card keeps its height of 72 because long texts are shortened and not wrapped.
    EXPECT_EQ(row.card()->height(), 72);
    const QString name = row.name()->shown();
    EXPECT_TRUE(name.startsWith("The first")) << name.toStdString();
    EXPECT_TRUE(name.endsWith("end.pdf")) << name.toStdString();
    EXPECT_TRUE(name.contains(QChar(0x2026)));
    const QString line = row.line()->shown();
    EXPECT_TRUE(line.startsWith("It carries no seal, ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QChar(0x2026)));
    // The texts end where the flexible space of at least 8 starts, 16 before the label.
    auto* label = row.findChild<Label2*>();
    EXPECT_GE(label->x() - row.name()->geometry().right() - 1, 16 + 8 + 16);
    EXPECT_EQ(row.chevron()->geometry().right() + 1, 576 - 20);
}

// What the row had to cut has to be readable elsewhere. The tooltip gives the whole second line,
// and the explanation begins with the reason only if the reason itself was cut.
TEST(Row, AReasonCutShortIsWholeInTheTooltipAndFirstInTheExplanation) {
    FakeDesktop desktop;
    Model m(desktop);
    Answer longOne = changed;
    longOne.reason = "It was changed after sealing, " + QString("and this sentence is far too long to fit, ").repeated(4);
    longOne.facts = Rows{{"Sealed by", "Legal"}};
    Answer noSeal = unsealed;
    // The reason stays short and only the headline is too long for the line. The explanation then
    // begins with the headline it shows anyway, and the reason is not repeated.
    Answer::Content shows = comparison();
    shows.headline = "It shows " + QString("the same pages as a sealed file, ").repeated(5);
    noSeal.content = shows;
    const struct {
        const char* what;
        Answer answer;
        QStringList begins;
    } table[] = {
        {"cut reason", longOne, {longOne.reason, "Sealed by", "Legal"}},
        {"whole reason, cut headline", noSeal, {noSeal.content->headline}},
        {"nothing cut", verified, {}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        Row row(m, c.answer, false);
        showAt(row, 576);
        // text() is the whole line and shown() the shortened one, so this holds for cut and uncut
        // lines alike.
        EXPECT_EQ(tipOf(row), row.line()->text());
        EXPECT_EQ(openedTexts(row).mid(0, c.begins.size()), c.begins);
    }
}

TEST(Row, AmongSeveralFoldersTheOpenRowAndTheTooltipNameTheFolder) {
    FakeDesktop desktop;
    Model m(desktop);
    // Both files have the same name, so only the folder tells their rows apart.
    const QList<QByteArray> lines = {files({"/h/trip/photo1.sealed.jpg", "/h/party/photo1.sealed.jpg"}),
                                     good("/h/trip/photo1.sealed.jpg"), good("/h/party/photo1.sealed.jpg"),
                                     done("2 files checked")};
    check(m, {"/h/trip", "/h/party"}, lines);
    const auto& answers = std::get<checking::Answers>(m.checking()).answers;
    ASSERT_TRUE(severalFolders(answers));
    for (const Answer& answer : answers) {
        Row row(m, answer, true);
        showAt(row, 576);
        // Drops the last part of the path: "/h/trip/photo1.sealed.jpg" gives "In /h/trip".
        const QString folder = "In " + answer.file.section('/', 0, -2);
        EXPECT_EQ(tipOf(row), answer.reason + "\n" + folder);
        // value(0) gives an empty string if there are no texts, so a missing folder fails the
        // comparison rather than reading past the list.
        EXPECT_EQ(openedTexts(row).value(0), folder);
    }

    // Files of one folder need no folder.
    check(m, {"/h/trip"},
          {files({"/h/trip/a.jpg", "/h/trip/b.jpg"}), good("/h/trip/a.jpg"), good("/h/trip/b.jpg"), done("2 files")});
    const auto& inOne = std::get<checking::Answers>(m.checking()).answers;
    ASSERT_FALSE(severalFolders(inOne));
    Row row(m, inOne.first(), false);
    showAt(row, 576);
    EXPECT_EQ(tipOf(row), row.answer().reason);
    EXPECT_TRUE(openedTexts(row).isEmpty());
}

TEST(Row, ANameShowsWhatWouldHideInItAndTheButtonsGoToTheVeryFile) {
    FakeDesktop desktop;
    Model m(desktop);
    // A newline, a right-to-left override and a byte that is not UTF-8.
    const QString file = paths::fromBytes("/h/photo\n\xe2\x80\xae" "gpj.exe\xff");
    // The newline is shown as its symbol U+240A, while the override and the stray byte each become
    // the replacement character U+FFFD. The override therefore cannot turn "gpj.exe" round to look
    // like a picture's name.
    const QString seen = QString::fromUtf8("photo\xe2\x90\x8a\xef\xbf\xbd" "gpj.exe\xef\xbf\xbd");
    Row row(m, Answer::nothing(file), false);
    showAt(row, 576);
    EXPECT_EQ(row.name()->text(), seen);
    EXPECT_TRUE(row.card()->accessibleName().startsWith(seen + ", "));
    row.card()->click();
    ASSERT_TRUE(waitFor([&] { return row.below() != nullptr; }));
    shown<Quiet>(*row.below()).last()->click();
    ASSERT_EQ(desktop.shown.size(), 1);
    // The cleaned name is only for display. The path handed to the desktop keeps each byte, or it
    // would name a file that does not exist.
    EXPECT_EQ(paths::toBytes(desktop.shown[0]), "/h/photo\n\xe2\x80\xae" "gpj.exe\xff");

    One one(m, Answer::nothing(file));
    showAt(one, 576);
    EXPECT_TRUE(texts(one).contains(seen));
}

TEST(Row, AddsTheComparisonsHeadlineOnlyForAFileWithoutASeal) {
    FakeDesktop desktop;
    Model m(desktop);
    Answer noSeal = unsealed;
    noSeal.content = comparison();
    // Has the same content as the file without a seal, so only the status can account for the
    // different line.
    Answer changedWithContent = changed;
    changedWithContent.content = comparison();
    const struct {
        Answer answer;
        QString line;
    } table[] = {
        {noSeal, "The reason in one sentence. The rent was changed"},
        {unsealed, "The reason in one sentence."},
        {changedWithContent, "The reason in one sentence."},
    };
    for (const auto& row : table) {
        Row shown(m, row.answer, false);
        // text() does not depend on the width, so the row need not be shown for this.
        EXPECT_EQ(shown.line()->text(), row.line);
    }
}

TEST(Row, OpensAndClosesItsExplanationByMouseAndByItsAccessibleAction) {
    FakeDesktop desktop;
    Model m(desktop);
    Answer answer = verified;
    answer.facts = Rows{{"Sealed by", "Legal"}};
    answer.more = Rows{{"Key", "NW-7F3A"}};
    Row row(m, answer, false);
    showAt(row, 576);
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(row.card());
    ASSERT_NE(card, nullptr);
    // The card is a single control to a screen reader: its texts are joined in its name, and its
    // value says whether it is open.
    EXPECT_EQ(card->childCount(), 0);
    EXPECT_TRUE(card->text(QAccessible::Name).contains("lease.pdf"));
    EXPECT_EQ(card->text(QAccessible::Value), "Closed");
    EXPECT_EQ(row.below(), nullptr);

    QTest::mouseClick(row.card(), Qt::LeftButton, {}, QPoint(100, 36));
    EXPECT_TRUE(row.open());
    EXPECT_EQ(card->text(QAccessible::Value), "Open");
    // The chevron turns with the explanation rather than jumping.
    EXPECT_LT(row.chevron()->turn(), M_PI);
    // The exact comparison with M_PI holds only at the end of the motion, so this also checks that
    // the chevron arrives at the full half turn.
    waitFor([&] { return row.chevron()->turn() == M_PI && row.below()->graphicsEffect() == nullptr; });
    showAt(row, 576);
    EXPECT_EQ(row.below()->y(), 72 + 10);
    // The key is among the details, which start hidden, so only the facts are listed.
    EXPECT_EQ(texts(*row.below()), QStringList({"Sealed by", "Legal"}));
    QList<Quiet*> quiet = shown<Quiet>(*row.below());
    // In order: the button for the details, "Open the file" and "Show in folder".
    ASSERT_EQ(quiet.size(), 3);
    EXPECT_EQ(quiet[1]->text(), "Open the file");
    EXPECT_EQ(quiet[2]->text(), "Show in folder");
    EXPECT_EQ(quiet[2]->x() - quiet[1]->geometry().right() - 1, 4);
    EXPECT_EQ(row.below()->height() - quiet[2]->geometry().bottom() - 1, 8);
    quiet[2]->click();
    EXPECT_EQ(desktop.shown, QStringList{"/h/lease.pdf"});

    // Details shown now start hidden again when the row opens next time.
    quiet[0]->click();
    EXPECT_EQ(quiet[0]->text(), "Hide details");
    // The accessible press has to do the same as a click, so here it closes the open row.
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(row.open());
    EXPECT_EQ(card->text(QAccessible::Value), "Closed");
    // The explanation is dropped only when the closing motion has ended, so below() is not null at
    // once.
    waitFor([&] { return row.below() == nullptr; });
    EXPECT_EQ(row.chevron()->turn(), 0);
    row.card()->click();
    waitFor([&] { return row.below() && row.below()->graphicsEffect() == nullptr; });
    EXPECT_EQ(shown<Quiet>(*row.below())[0]->text(), "Show details");
    // Also when it opens again before it has finished closing.
    shown<Quiet>(*row.below())[0]->click();
    // Two clicks without any events between them: the first starts the closing, and the second
    // opens the row again while the old explanation is still there.
    row.card()->click();
    row.card()->click();
    EXPECT_TRUE(row.open());
    waitFor([&] { return row.below() && row.below()->graphicsEffect() == nullptr; });
    // Lets the old explanation be deleted, which happens only after the event that dropped it.
    // Without this the count below could still find two.
    settle();
    EXPECT_EQ(row.findChildren<Why*>().size(), 1);
    EXPECT_EQ(shown<Quiet>(*row.below())[0]->text(), "Show details");

    // A file that is not good offers only "Show in folder".
    Row bad(m, changed, false);
    showAt(bad, 576);
    bad.card()->click();
    waitFor([&] { return bad.below() && bad.below()->graphicsEffect() == nullptr; });
    EXPECT_EQ(shown<Quiet>(bad).size(), 1);
    EXPECT_EQ(shown<Quiet>(bad)[0]->text(), "Show in folder");
}

TEST(Row, ShadesItsCardWhileThePointerIsOverIt) {
    FakeDesktop desktop;
    Model m(desktop);
    Row row(m, verified, false);
    showAt(row, 576);
    const QPoint inside(300, 36);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(inside));
    // The real pointer may happen to lie over the window, so the card is first put into a known
    // state.
    QCoreApplication::sendEvent(row.card(), &leave);
    EXPECT_FALSE(row.card()->over());
    EXPECT_LE(distance(pixel(*row.card(), inside), Qt::white), 3);
    // The top row of pixels belongs to the card's border, which has a colour of its own.
    EXPECT_LE(distance(pixel(*row.card(), {300, 0}), Palette::edge()), 3);
    QHoverEvent hover(QEvent::HoverEnter, QPointF(inside), QPointF(inside), QPointF(-1, -1));
    QCoreApplication::sendEvent(row.card(), &hover);
    EXPECT_TRUE(row.card()->over());
    EXPECT_LE(distance(pixel(*row.card(), inside), Palette::side()), 3);
}

TEST(Why, ShowsFactsAndDetailsOnlyWhenThereAreFacts) {
    Answer moreOnly = verified;
    moreOnly.more = Rows{{"Key", "NW-7F3A"}};
    // Details alone are not enough: without facts the whole explanation stays hidden and has no
    // button for them.
    Why nothing(moreOnly);
    EXPECT_TRUE(nothing.isHidden());
    EXPECT_EQ(nothing.toggle(), nullptr);

    Answer both = verified;
    // An empty list of facts is not the same as no facts: it is enough for the explanation to show
    // and to offer the details.
    both.facts = Rows{};
    both.more = Rows{{"Key", "NW-7F3A"}};
    Why why(both);
    showAt(why, 576);
    EXPECT_FALSE(texts(why).contains("NW-7F3A"));
    ASSERT_NE(why.toggle(), nullptr);
    // The quiet button's text lines up with the facts: its own padding of 12 moved out.
    EXPECT_EQ(why.toggle()->mapTo(&why, QPoint()).x(), 24 - 12);
    // Takes the button's height of 32 off, which leaves the space below it: 24, less 8 for the
    // button's own padding, is 16.
    EXPECT_EQ(why.height() - why.toggle()->mapTo(&why, QPoint()).y() - 32, 24 - 8);
    why.toggle()->click();
    // At once, without an animation.
    EXPECT_TRUE(why.details());
    EXPECT_EQ(why.toggle()->text(), "Hide details");
    EXPECT_TRUE(texts(why).contains("NW-7F3A"));
    why.toggle()->click();
    EXPECT_EQ(why.toggle()->text(), "Show details");
    // Hiding works as well as showing, so the button can be pressed any number of times.
    EXPECT_FALSE(texts(why).contains("NW-7F3A"));
}

TEST(Why, ShowsOneShadedBlockPerPlaceTenApart) {
    Answer answer = unsealed;
    answer.content = comparison({"Same text on all 4 pages", "Same pictures", "Same notes"});
    Why why(answer);
    showAt(why, 576);
    const QList<Block*> blocks = shown<Block>(why);
    ASSERT_EQ(blocks.size(), 3);
    auto* explain = find<Text>(why, answer.content->explain);
    // The text is mapped into the block's parent so that both positions are counted from the same
    // corner.
    EXPECT_EQ(blocks[0]->y() - explain->mapTo(blocks[0]->parentWidget(), QPoint()).y() - explain->height(), 10);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(blocks[i]->y() - blocks[i - 1]->geometry().bottom() - 1, 10);
        EXPECT_EQ(blocks[i]->x(), 24);
    }
    // Each block is as wide as its words.
    EXPECT_LT(blocks[1]->width(), blocks[0]->width());
    // Near the top edge, above the words, so the pixel shows the block's shade and not a letter.
    EXPECT_LE(distance(pixel(*blocks[1], {blocks[1]->width() / 2, 2}), Palette::side()), 3);
    const QStringList shownTexts = texts(why);
    EXPECT_EQ(shownTexts.first(), "The rent was changed");
    EXPECT_EQ(shownTexts.last(), "Only the text and the pictures were compared.");
}

TEST(Facts, ShowsOnlyLabelValuePairsOnOneBaselineEach) {
    // Rows with one, three or no entries stand between the two proper pairs; only a row of exactly
    // two is shown.
    const Rows rows{{"Alone"}, {"Sealed by", "Legal, Northwind Property"}, {"One", "Two", "Three"},
                    {"A label long enough to wrap inside its column", "3 March 2025"}, {}};
    Facts facts(rows);
    showAt(facts, 500);
    EXPECT_EQ(texts(facts), QStringList({"Sealed by", "Legal, Northwind Property",
                                         "A label long enough to wrap inside its column", "3 March 2025"}));
    const QList<Text*> cells = shown<Text>(facts);
    // The cells alternate between name and value, so each step of two takes one pair.
    for (int i = 0; i < cells.size(); i += 2) {
        Text* name = cells[i];
        Text* value = cells[i + 1];
        EXPECT_EQ(name->x(), 0);
        EXPECT_EQ(name->width(), 130);
        EXPECT_EQ(value->x(), 130 + 24);
        EXPECT_EQ(value->width(), 500 - 130 - 24);
        // Compares baselines and not tops, since a name and its value may be set in different
        // looks.
        EXPECT_NEAR(name->y() + name->firstBaseline(), value->y() + value->firstBaseline(), 0.5);
    }
    // The long label wraps in its column of 130 while its value fits on one line, so the name can
    // be the taller of a pair.
    EXPECT_GT(cells[2]->height(), cells[3]->height());
    // No gap where the skipped rows were.
    EXPECT_EQ(cells[2]->y() - std::max(cells[0]->geometry().bottom(), cells[1]->geometry().bottom()) - 1, 10);
}
