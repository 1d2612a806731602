/*
 * Checks the seal page by setting the model's sealing state and reading back the texts, fields and
 * buttons that can be seen. SealTest loads a desk line, builds a SealPage on the model and shows
 * it; form() then enters the form state directly, with no file chooser involved. Clicks and keys
 * go the other way, from the page into the model, and the tests read the new state, the arguments
 * the fake engine got or the paths the fake desktop recorded. The plain tests beside them check
 * blank, withoutExtension and doneTitle with tables of cases.
 */
#include "fake_engine.h"
#include "kit/blank.h"
#include "kit/field.h"
#include "kit/palette.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/text.h"
#include "page_tests.h"
#include "path_bytes.h"
#include "seal/done.h"
#include "seal/seal_form.h"
#include "path_bytes.h"
#include "seal/seal_page.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pages;
using namespace std::chrono_literals;

namespace {

// The two names here are what a fresh form is filled with, so tests that expect Legal team or Ana
// Ruiz depend on this line.
const QByteArray sealingDesk =
    deskLine("ready", true, {R"("madeFor":"Legal team")", R"("madeBy":"Ana Ruiz")"});

// Looks a field up by the accessible name of its input and skips hidden ones, so null means that
// the person cannot see such a field.
Field* field(const QWidget& page, const QString& name) {
    for (Field* f : page.findChildren<Field*>()) {
        if (f->isVisibleTo(&page) && f->input()->accessibleName() == name) {
            return f;
        }
    }
    return nullptr;
}

QStringList fieldNames(const QWidget& page) {
    QStringList names;
    for (const char* name : {"What it is", "Made for", "Made by"}) {
        if (field(page, name)) {
            names.append(name);
        }
    }
    return names;
}

// A failed record gets neither out nor outName, so a page showing it has only the original name to
// use.
Sealed record(const QString& name, bool ok, std::optional<QString> error = {}, std::optional<QString> note = {}) {
    Sealed s;
    s.file = "/Users/ana/Desktop/" + name;
    s.name = name;
    s.ok = ok;
    if (ok) {
        s.out = "/Users/ana/Desktop/sealed " + name;
        s.outName = "sealed " + name;
    }
    s.error = std::move(error);
    s.note = std::move(note);
    return s;
}

// A page on the seal tab of a computer that can seal, unless the desk says otherwise.
class SealTest : public testing::Test {
protected:
    void open(const QByteArray& desk = sealingDesk) {
        loadDesk(m, desk);
        page = std::make_unique<SealPage>(m);
        present(*page);
    }
    void form(const QStringList& files) {
        m.setSealing(sealing::Form{files});
    }
    // Waits for Done first, because the arguments are complete only after the engine has run. If
    // Done does not come within waitFor's limit the answer is false and the arguments are not
    // compared.
    bool sealedWith(const QStringList& arguments) {
        return waitFor([&] { return std::holds_alternative<sealing::Done>(m.sealing()); }) &&
               fake::arguments() == arguments;
    }

    // Members are destroyed in reverse order: the page goes before the model it was built on, and
    // the model before its desktop. Keep this order.
    FakeDesktop desktop;
    Model m{desktop};
    std::unique_ptr<SealPage> page;
};

TEST(Blank, TrimsSpacesAndTabsButKeepsLineBreaks) {
    const struct {
        QString text;
        bool blank;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"\t \t", true},
        {QString::fromUtf16(u"\u00A0\u2003\u3000\u202F"), true},  // space separators beyond the plain space
        {" Ana ", false},
        {"\n", false},
        {" \r\n ", false},
        {QString::fromUtf16(u"\u2028"), false},  // a line separator is a line break
        {QString::fromUtf16(u"\u200B"), false},  // a zero-width space is not a space separator
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blank(c.text), c.blank) << c.text.toStdString();
    }
}

// The dot that starts .profile marks a hidden file, not an extension; cutting there would leave an
// empty name.
TEST(WithoutExtension, DropsOnlyTheLastExtension) {
    const struct {
        QString path, what;
    } cases[] = {
        {"/Users/ana/Desktop/lease.pdf", "lease"},
        {"/Users/ana/report.final.pdf", "report.final"},
        {"/Users/ana/archive.tar.gz", "archive.tar"},
        {"/Users/ana/README", "README"},
        {"/Users/ana/.profile", ".profile"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutExtension(c.path), c.what) << c.path.toStdString();
    }
}

TEST_F(SealTest, AComputerThatCannotSealOffersSetupWhateverTheSealingState) {
    open(deskLine("check", false));
    const Model::Sealing states[] = {sealing::Ready{}, sealing::Form{{"/a/lease.pdf"}}, sealing::Busy{},
                                     sealing::Done{{record("lease.pdf", true)}}, sealing::Trouble{"No."}};
    // The same page goes through the states without being rebuilt, so the setup offer must win
    // over each of them, even over a finished record.
    for (const auto& state : states) {
        m.setSealing(state);
        EXPECT_EQ(shownTexts(*page),
                  QStringList({"This computer checks files",
                               "To seal files it needs a department of its own. Your IT department sets that up "
                               "with one line you paste here."}));
        EXPECT_EQ(buttons(*page), QStringList({"I have a setup line"}));
    }
    Pill* join = button(*page, "I have a setup line");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->kind(), Pill::Kind::main);
    join->click();
    EXPECT_TRUE(m.joining());
}

TEST_F(SealTest, ReadyShowsTheSealNoteBetweenTheHeadingAndTheDropPanel) {
    const QString lead =
        "You get a sealed copy that shows who made it and whether anyone changed it. Your original is not touched.";
    open(deskLine("ready", true, {R"("sealNote":"The seal key expires in 3 days.")"}));
    EXPECT_EQ(shownTexts(*page).mid(0, 5),
              QStringList({"Seal a file before you send it", lead, "The seal key expires in 3 days.",
                           "Drop files here", "The sealed copy is saved beside the original."}));
    EXPECT_EQ(buttons(*page), QStringList({"Choose files"}));

    // The second desk line has no sealNote, so the note must vanish from the page already on show
    // and the drop panel's title moves up to third place.
    loadDesk(m, sealingDesk);
    EXPECT_EQ(shownTexts(*page).mid(0, 3), QStringList({"Seal a file before you send it", lead, "Drop files here"}));
}

TEST_F(SealTest, OneFileAndSeveralFilesAskDifferently) {
    open();
    const struct {
        QStringList files;
        QString title, lead;
        QStringList fields;
        QString seal;
    } cases[] = {
        {{"/Users/ana/Desktop/lease.pdf"}, "What should the seal say?", "lease.pdf",
         {"What it is", "Made for", "Made by"}, "Seal the file"},
        {{"/a/one.pdf", "/a/two.pdf"}, "What should the seals say?", "2 files. Each seal names its own file.",
         {"Made for", "Made by"}, "Seal 2 files"},
        {{"/a/1", "/a/2", "/a/3"}, "What should the seals say?", "3 files. Each seal names its own file.",
         {"Made for", "Made by"}, "Seal 3 files"},
    };
    // Each case follows the last without leaving the form, so the page must replace one form by
    // another. What it is belongs to one file only: with several, each seal names its own file.
    for (const auto& c : cases) {
        form(c.files);
        EXPECT_EQ(shownTexts(*page).mid(0, 2), QStringList({c.title, c.lead}));
        EXPECT_EQ(fieldNames(*page), c.fields);
        EXPECT_EQ(buttons(*page), QStringList({c.seal, "Cancel"}));
        EXPECT_EQ(button(*page, c.seal)->kind(), Pill::Kind::main);
        EXPECT_EQ(button(*page, "Cancel")->kind(), Pill::Kind::secondary);
    }
}

TEST_F(SealTest, TheFormStartsFromTheDesk) {
    open();
    form({"/Users/ana/report.final.pdf"});
    EXPECT_EQ(field(*page, "What it is")->text(), "report.final");
    EXPECT_EQ(field(*page, "Made for")->text(), "Legal team");
    EXPECT_EQ(field(*page, "Made by")->text(), "Ana Ruiz");
    EXPECT_TRUE(button(*page, "Seal the file")->isEnabled());

    loadDesk(m, deskLine("ready", true));
    // The same files would keep the form that is open, with its old texts. Passing through Ready
    // drops it, so the next one is filled from the new desk line, which names nobody.
    m.setSealing(sealing::Ready{});
    form({"/Users/ana/report.final.pdf"});
    EXPECT_EQ(field(*page, "Made for")->text(), "");
    EXPECT_EQ(field(*page, "Made by")->text(), "");
    EXPECT_FALSE(button(*page, "Seal the file")->isEnabled());
}

TEST_F(SealTest, TheSealButtonWaitsForEveryFieldThatIsShown) {
    open();
    const struct {
        int files;
        QString what, madeFor, madeBy;
        bool enabled;
    } cases[] = {
        {1, "lease", "Legal", "Ana", true},
        {1, "lease", "Legal", "   ", false},
        {1, "lease", "\t", "Ana", false},
        {1, QString::fromUtf16(u"\u00A0"), "Legal", "Ana", false},
        {1, "lease", "Legal", " Ana ", true},
        {1, "lease", "Legal", "\n", true},  // a line break is not blank
        {2, "", "Legal", "Ana", true},      // no "What it is" for several files
        {2, "", "Legal", " ", false},
    };
    for (const auto& c : cases) {
        // Cases with one file share the same path, so without Ready in between the next case would
        // carry on with the last one's form.
        m.setSealing(sealing::Ready{});
        form(c.files == 1 ? QStringList{"/a/lease.pdf"} : QStringList{"/a/lease.pdf", "/a/deed.pdf"});
        // With two files there is no What it is field, and field() would return null.
        if (c.files == 1) {
            field(*page, "What it is")->setText(c.what);
        }
        field(*page, "Made for")->setText(c.madeFor);
        field(*page, "Made by")->setText(c.madeBy);
        const QString label = c.files == 1 ? "Seal the file" : "Seal 2 files";
        EXPECT_EQ(button(*page, label)->isEnabled(), c.enabled)
            << c.what.toStdString() << "|" << c.madeFor.toStdString() << "|" << c.madeBy.toStdString();
    }
}

TEST_F(SealTest, TextsGoToTheEngineExactlyAsTyped) {
    open();
    form({"/Users/ana/lease.pdf"});
    field(*page, "Made by")->setText({});
    QTest::keyClicks(field(*page, "Made by")->input(), " Ana ");
    field(*page, "What it is")->setText("  Lease, flat 2 ");
    // The answer must be in place before the click, which starts the engine.
    fake::prints({R"({"file":"/Users/ana/lease.pdf","name":"lease.pdf","ok":true})"});
    button(*page, "Seal the file")->click();
    // Read before the event loop runs again, so the click itself must have made the state Busy.
    EXPECT_TRUE(std::holds_alternative<sealing::Busy>(m.sealing()));
    // The spaces round each text must survive: trimming serves only to decide whether a field is
    // blank.
    EXPECT_TRUE(sealedWith({"window", "seal", "--made-for", "Legal team", "--made-by", " Ana ", "--what",
                            "  Lease, flat 2 ", "--", "/Users/ana/lease.pdf"}));
}

TEST_F(SealTest, SeveralFilesAreSealedWithoutWhatItIs) {
    open();
    form({"/a/lease.pdf", "/a/deed.pdf"});
    // An engine that prints no records still ends in Done, which is enough here since only the
    // arguments are compared.
    fake::prints({});
    button(*page, "Seal 2 files")->click();
    EXPECT_TRUE(sealedWith({"window", "seal", "--made-for", "Legal team", "--made-by", "Ana Ruiz", "--",
                            "/a/lease.pdf", "/a/deed.pdf"}));
}

TEST_F(SealTest, ReturnSealsOnlyWhenTheButtonIsEnabledAndEscapeAlwaysCancels) {
    open();
    form({"/a/lease.pdf"});
    Field* madeBy = field(*page, "Made by");
    madeBy->setText(" ");
    madeBy->input()->setFocus();
    // A single space is blank, so the seal button is disabled and neither the main Return key nor
    // the keypad's Enter may get past it.
    QTest::keyClick(madeBy->input(), Qt::Key_Return);
    QTest::keyClick(madeBy->input(), Qt::Key_Enter);
    EXPECT_TRUE(std::holds_alternative<sealing::Form>(m.sealing()));

    QTest::keyClick(madeBy->input(), Qt::Key_Escape);
    EXPECT_TRUE(std::holds_alternative<sealing::Ready>(m.sealing()));

    form({"/a/lease.pdf"});
    // madeBy pointed into the form that was cancelled, so the field is looked up again.
    field(*page, "Made by")->input()->setFocus();
    fake::prints({R"({"file":"/a/lease.pdf","name":"lease.pdf","ok":true})"});
    QTest::keyClick(field(*page, "Made by")->input(), Qt::Key_Return);
    EXPECT_TRUE(std::holds_alternative<sealing::Busy>(m.sealing()));
    // Waiting for Done lets the engine run end before the model is destroyed.
    EXPECT_TRUE(waitFor([&] { return std::holds_alternative<sealing::Done>(m.sealing()); }));
}

TEST_F(SealTest, TheSameFilesKeepTheFormAndOtherFilesMakeAFreshOne) {
    open();
    form({"/a/lease.pdf"});
    field(*page, "Made for")->setText("Bo");
    // Neither setting the same files again nor a fresh desk line may wipe what was typed.
    form({"/a/lease.pdf"});
    loadDesk(m, sealingDesk);
    EXPECT_EQ(field(*page, "Made for")->text(), "Bo");

    form({"/a/deed.pdf"});
    EXPECT_EQ(field(*page, "Made for")->text(), "Legal team");
    EXPECT_EQ(field(*page, "What it is")->text(), "deed");

    // Leaving the form and coming back with the same file starts over too.
    field(*page, "Made for")->setText("Bo");
    button(*page, "Cancel")->click();
    form({"/a/deed.pdf"});
    EXPECT_EQ(field(*page, "Made for")->text(), "Legal team");
}

TEST_F(SealTest, BusyAndTroubleSayWhereTheSealStands) {
    open();
    m.setSealing(sealing::Busy{});
    EXPECT_EQ(shownTexts(*page), QStringList({"Sealing", "Making the sealed copy.", "Working"}));
    EXPECT_TRUE(buttons(*page).isEmpty());

    m.setSealing(sealing::Trouble{"The seal key is locked."});
    EXPECT_EQ(shownTexts(*page),
              QStringList({"Nothing was sealed", "The originals are as they were.", "The seal key is locked."}));
    EXPECT_EQ(buttons(*page), QStringList({"Try again"}));
    EXPECT_EQ(button(*page, "Try again")->kind(), Pill::Kind::main);
    button(*page, "Try again")->click();
    EXPECT_TRUE(std::holds_alternative<sealing::Ready>(m.sealing()));
}

TEST(DoneTitle, FollowsHowManyWereSealed) {
    const struct {
        QList<bool> ok;
        QString title;
    } cases[] = {
        {{true}, "Sealed"},
        {{true, true, true}, "All 3 files are sealed"},
        {{true, false, true}, "2 of 3 files are sealed"},
        {{false, true}, "1 of 2 files are sealed"},
        {{false}, "Nothing was sealed"},
        {{false, false}, "Nothing was sealed"},
    };
    for (const auto& c : cases) {
        QList<Sealed> all;
        for (bool ok : c.ok) {
            all.append(record("f.pdf", ok));
        }
        EXPECT_EQ(doneTitle(all), c.title);
    }
}

TEST_F(SealTest, DoneWithAFailureShowsEveryFileAndItsError) {
    open();
    // Each record yields two texts, a name and a line under it. The three cover the choices for
    // that line: the default words, the error of a failed file, and a note that takes the
    // default's place.
    m.setSealing(sealing::Done{{record("lease.pdf", true), record("deed.pdf", false, "The file is locked."),
                                record("plan.pdf", true, std::nullopt, "Sealed with the old key.")}});
    EXPECT_EQ(shownTexts(*page),
              QStringList({"2 of 3 files are sealed", "Send the sealed copy. The original is untouched.",
                           "sealed lease.pdf", "Saved beside the original.", "deed.pdf", "The file is locked.",
                           "sealed plan.pdf", "Sealed with the old key."}));
    for (Text* text : page->findChildren<Text*>()) {
        if (text->text() == "The file is locked.") {
            EXPECT_EQ(text->look().colour, Palette::bad());
        }
    }
    EXPECT_EQ(buttons(*page), QStringList({"Show in folder", "Seal another file"}));
    EXPECT_EQ(button(*page, "Show in folder")->kind(), Pill::Kind::main);
    EXPECT_EQ(button(*page, "Seal another file")->kind(), Pill::Kind::secondary);

    button(*page, "Show in folder")->click();
    // Two files were sealed, yet only the first sealed copy is shown in the folder.
    EXPECT_EQ(desktop.shown, QStringList({"/Users/ana/Desktop/sealed lease.pdf"}));
    button(*page, "Seal another file")->click();
    EXPECT_TRUE(std::holds_alternative<sealing::Ready>(m.sealing()));
}

TEST_F(SealTest, DoneShowsWhatWouldHideInANameAndShowsTheVeryFile) {
    open();
    // The name holds a line break, an invisible character and a byte that is not valid UTF-8. On
    // the card each must be replaced by something visible, while the path given to the desktop
    // keeps the original bytes.
    Sealed odd = record("x", true);
    odd.file = paths::fromBytes("/h/photo\n\xe2\x80\xae" "gpj.exe\xff");
    odd.out = paths::fromBytes("/h/photo\n\xe2\x80\xae" "gpj.sealed.exe\xff");
    odd.outName = paths::fromBytes("photo\n\xe2\x80\xae" "gpj.sealed.exe\xff");
    m.setSealing(sealing::Done{{odd}});
    EXPECT_TRUE(shownTexts(*page).contains(QString::fromUtf8("photo\xe2\x90\x8a\xef\xbf\xbd" "gpj.sealed.exe\xef\xbf\xbd")));
    button(*page, "Show in folder")->click();
    ASSERT_EQ(desktop.shown.size(), 1);
    EXPECT_EQ(paths::toBytes(desktop.shown[0]), "/h/photo\n\xe2\x80\xae" "gpj.sealed.exe\xff");
}

TEST_F(SealTest, DoneHasCardsOnlyForTheRecordsInViewInTheirOrder) {
    loadDesk(m, sealingDesk);
    QScrollArea window;
    window.setWidgetResizable(true);
    // The scroll area takes ownership of the page. It is a local, so both go before the fixture's
    // model.
    window.setWidget(new SealPage(m));
    window.resize(576, 800);
    present(window, 576);
    // present() picks the height from the size hint, so the size is set again to get a known
    // window height of 800 pixels.
    window.resize(576, 800);
    QList<Sealed> all;
    for (int i = 0; i < 20000; ++i) {
        const QString name = QString("%1.pdf").arg(i, 5, 10, QChar('0'));
        // Numbers ending in 3 fail: 2000 of the 20000, which leaves the 18000 in the title below.
        all.append(i % 10 == 3 ? record(name, false, "The file is locked.") : record(name, true));
    }
    m.setSealing(sealing::Done{all});
    QScrollBar* scroll = window.verticalScrollBar();
    // The page is laid out, as tall as its cards.
    ASSERT_TRUE(waitFor([&] { return scroll->maximum() > 20000 * 80; }));
    // The names on the cards that exist, which must be a run of the records in their order,
    // each with the words under it.
    const auto expectARun = [&] {
        const QStringList texts = shownTexts(*window.widget());
        const qsizetype first = texts.indexOf(QRegularExpression(R"(^(sealed )?\d{5}\.pdf$)"));
        ASSERT_GE(first, 0);
        // For sealed 00004.pdf the last nine characters are 00004.pdf and the first five of those
        // are 00004, so the run starts at record 4.
        const qsizetype from = texts[first].right(9).left(5).toInt();
        // Texts come in pairs, name then words, so the text index moves by two while the record
        // index moves by one. The first pair that does not begin with a file name ends the run.
        for (qsizetype at = first, i = from; at + 1 < texts.size() && texts[at] != "Show in folder"; at += 2, ++i) {
            if (!texts[at].endsWith(".pdf")) {
                break;
            }
            const Sealed& s = all[i];
            ASSERT_EQ(texts[at], s.outName.value_or(s.name)) << i;
            ASSERT_EQ(texts[at + 1], s.error.value_or("Saved beside the original.")) << i;
        }
        EXPECT_LT(window.widget()->findChildren<Panel*>().size(), 40);
    };
    expectARun();
    EXPECT_EQ(shownTexts(*window.widget()).mid(0, 3),
              QStringList({"18000 of 20000 files are sealed", "Send the sealed copy. The original is untouched.",
                           "sealed 00000.pdf"}));

    scroll->setValue(scroll->maximum() / 3);
    expectARun();
    scroll->setValue(scroll->maximum());
    expectARun();
    const QStringList end = shownTexts(*window.widget());
    EXPECT_EQ(end.mid(end.size() - 2), QStringList({"sealed 19999.pdf", "Saved beside the original."}));
    Pill* again = button(*window.widget(), "Seal another file");
    ASSERT_NE(again, nullptr);
    // The button's rectangle is mapped to the viewport, so the check fails if even part of it is
    // scrolled out of view at the bottom.
    const QRect inView(again->mapTo(window.viewport(), QPoint()), again->size());
    EXPECT_TRUE(window.viewport()->rect().contains(inView));
}

TEST_F(SealTest, DoneWithNothingSealedOffersOnlyToSealAnother) {
    open();
    m.setSealing(sealing::Done{{record("lease.pdf", false, "This file was not sealed. Try again.")}});
    EXPECT_EQ(shownTexts(*page), QStringList({"Nothing was sealed", "The originals are as they were.", "lease.pdf",
                                              "This file was not sealed. Try again."}));
    EXPECT_EQ(buttons(*page), QStringList({"Seal another file"}));
    EXPECT_EQ(button(*page, "Seal another file")->kind(), Pill::Kind::main);
}

TEST_F(SealTest, ShowInFinderNeedsTheFirstSealedCopy) {
    open();
    Sealed withoutOut = record("lease.pdf", true);
    // The first sealed record has no path. The second one has, but the page must not fall back to
    // it, so Show in folder is not offered.
    withoutOut.out.reset();
    m.setSealing(sealing::Done{{withoutOut, record("deed.pdf", true)}});
    EXPECT_EQ(buttons(*page), QStringList({"Seal another file"}));
}

}  // namespace
