/*
 * Feeds JSON lines to the `decode` functions of the record types and checks which are accepted and
 * what the fields then hold. A refused line gives an empty optional. `Line` is the lenient one: a
 * key of the wrong type counts as absent. `Desk`, `Plan`, `Answer` and `Sealed` refuse the whole
 * record when a required key is missing or a known key has the wrong type. The last tests cover
 * the name taken from a path and the sentence shown for a failure.
 */
#include "core.h"
#include "failure.h"
#include "fake_engine.h"
#include "records.h"

#include <gtest/gtest.h>

namespace {

// Left without its closing brace so that a test can add more keys; whatever is appended must close
// the object. It holds the six keys an answer needs.
const QByteArray answer =
    R"({"file":"/a/lease.pdf","name":"lease.pdf","status":"VERIFIED","ok":true,"label":"Verified","reason":"Sealed by Sales.")";

TEST(Line, EveryKeyIsOptional) {
    const std::optional<Line> done = Line::decode(R"({"done":true})");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->done, true);
    EXPECT_FALSE(done->summary);

    const std::optional<Line> empty = Line::decode("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->error || empty->files || empty->done || empty->summary);

    // A null reads like a missing key, and the unknown key "x" does no harm.
    const std::optional<Line> nulls = Line::decode(R"({"error":null,"files":null,"done":null,"summary":null,"x":[1]})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->error || nulls->files || nulls->done || nulls->summary);

    const std::optional<Line> files = Line::decode(R"({"files":["/a","/b c"],"summary":"S"})");
    ASSERT_TRUE(files);
    EXPECT_EQ(*files->files, QStringList({"/a", "/b c"}));
    EXPECT_EQ(*files->summary, "S");
}

// Even the lenient `Line` needs a whole JSON object in valid UTF-8. An empty line, another kind of
// value at the top or a broken text is refused.
TEST(Decoding, RejectsWhatIsNotARecord) {
    const QList<QByteArray> lines = {
        "",
        "[]",
        "null",
        "true",
        "{",
        "{\"summary\":\"\xc0\xaf\"}",
    };
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(Line::decode(line)) << line.toStdString();
    }
}

TEST(Line, AKeyOfTheWrongTypeReadsAsAbsent) {
    // One number among the names makes the whole `files` list absent, not just that entry. In the
    // last case "done" holds text in a record of another shape, and it must not be taken for the
    // closing mark.
    const QList<QByteArray> lines = {
        R"({"done":"yes"})", R"({"files":"/a"})", R"({"files":["/a",1]})", R"({"error":false,"summary":7})",
        R"({"done":"1 of 2","file":"/a","name":"a","ok":true})",
    };
    for (const QByteArray& line : lines) {
        const std::optional<Line> decoded = Line::decode(line);
        ASSERT_TRUE(decoded) << line.toStdString();
        EXPECT_FALSE(decoded->error || decoded->files || decoded->done || decoded->summary) << line.toStdString();
    }
    // A wrong type costs only its own key: `summary` is dropped while `done` is still read.
    const std::optional<Line> mixed = Line::decode(R"({"done":true,"summary":["S"]})");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->done, true);
    EXPECT_FALSE(mixed->summary);
}

TEST(Desk, ReadsEveryKey) {
    const std::optional<Desk> desk = Desk::decode(
        R"({"mode":"check","practice":true,"canCheck":true,"canSeal":false,"company":"Co","department":"Sales",)"
        R"("madeBy":"Ann","madeFor":"Bob","key":"K1","note":"N","sealNote":"SN","examples":["/e/1.pdf"],)"
        R"("version":"1.2","unknown":{"deep":[1,2]}})");
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->mode, "check");
    EXPECT_TRUE(desk->practice);
    EXPECT_TRUE(desk->canCheck);
    EXPECT_FALSE(desk->canSeal);
    EXPECT_EQ(desk->company, "Co");
    EXPECT_EQ(desk->department, "Sales");
    EXPECT_EQ(desk->madeBy, "Ann");
    EXPECT_EQ(desk->madeFor, "Bob");
    EXPECT_EQ(desk->key, "K1");
    EXPECT_EQ(desk->note, "N");
    EXPECT_EQ(desk->sealNote, "SN");
    EXPECT_EQ(desk->examples, QStringList({"/e/1.pdf"}));
    EXPECT_EQ(desk->version, "1.2");
}

TEST(Desk, RequiredAndOptionalKeys) {
    struct Case {
        QByteArray json;
        bool decodes;
    };
    // A required key that is missing, null or of another type refuses the record; the number 1 is
    // not taken for true, nor the text "false" for a boolean. An optional key may be null, but
    // "company" as a number still refuses everything. "Mode" does not count as "mode".
    const QList<Case> cases = {
        {R"({"mode":"new","practice":false,"canCheck":false})", false},
        {R"({"mode":"new","practice":false,"canCheck":false,"canSeal":null})", false},
        {R"({"mode":"new","practice":false,"canCheck":false,"canSeal":1})", false},
        {R"({"mode":7,"practice":false,"canCheck":false,"canSeal":true})", false},
        {R"({"mode":"new","practice":"false","canCheck":false,"canSeal":true})", false},
        {R"({"mode":"new","practice":false,"canCheck":false,"canSeal":true,"company":null})", true},
        {R"({"mode":"new","practice":false,"canCheck":false,"canSeal":true,"company":3})", false},
        {R"({"mode":"new","practice":false,"canCheck":false,"canSeal":true,"examples":[null]})", false},
        {R"({"Mode":"new","practice":false,"canCheck":false,"canSeal":true})", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Desk::decode(c.json).has_value(), c.decodes) << c.json.toStdString();
    }
    const std::optional<Desk> noCompany =
        Desk::decode(R"({"mode":"new","practice":false,"canCheck":false,"canSeal":true,"company":null})");
    ASSERT_TRUE(noCompany);
    // The null company is an empty optional, not an empty string.
    EXPECT_FALSE(noCompany->company);
}

TEST(Plan, EveryKeyIsRequired) {
    const QByteArray whole =
        R"({"share":"/S","department":"D","authority":"A","downloads":false,"autostart":true,"reachable":false})";
    const std::optional<Plan> plan = Plan::decode(whole);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->share, "/S");
    EXPECT_EQ(plan->department, "D");
    EXPECT_EQ(plan->authority, "A");
    EXPECT_FALSE(plan->downloads);
    EXPECT_TRUE(plan->autostart);
    EXPECT_FALSE(plan->reachable);

    for (const char* key : {"share", "department", "authority", "downloads", "autostart", "reachable"}) {
        QByteArray without = whole;
        // Renaming the key takes it away and leaves the JSON valid, so a refusal can only come
        // from the missing key. The quotes are part of the search, so only a whole quoted name is
        // replaced.
        without.replace(QByteArray("\"") + key + "\"", "\"other\"");
        EXPECT_FALSE(Plan::decode(without)) << key;
    }
}

TEST(Answer, ReadsRowsAndContent) {
    const std::optional<Answer> full = Answer::decode(
        answer + R"(,"facts":[["Sealed by","Sales"],["one"],["a","b","c"]],"more":[],)"
                 R"("content":{"headline":"H","explain":"E","limits":"L","where":["p1","p2"],"facts":[["k","v"]]}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->file, "/a/lease.pdf");
    // Rows need not be pairs: one, two or three cells are kept as they come.
    EXPECT_EQ(full->facts, Rows({{"Sealed by", "Sales"}, {"one"}, {"a", "b", "c"}}));
    // An empty list is present and empty, which is different from the absent `more` of the bare
    // answer below.
    EXPECT_EQ(full->more, Rows());
    ASSERT_TRUE(full->content);
    EXPECT_EQ(full->content->headline, "H");
    EXPECT_EQ(full->content->explain, "E");
    EXPECT_EQ(full->content->limits, "L");
    EXPECT_EQ(full->content->where, QStringList({"p1", "p2"}));
    EXPECT_EQ(full->content->facts, Rows({{"k", "v"}}));

    const std::optional<Answer> bare = Answer::decode(answer + R"(,"content":null,"facts":null})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->facts || bare->more || bare->content);
}

TEST(Answer, AFaultAnywhereMakesItUndecodable) {
    // The optional parts may be left out, but once present they must be right to the last cell: a
    // number or a null in a row, a row that is plain text, or a `content` without its `facts` each
    // refuses the answer. The last two lines have no `reason`, and an `ok` given as text.
    const QList<QByteArray> lines = {
        answer + R"(,"content":{"headline":"H","explain":"E","limits":"L"}})",
        answer + R"(,"content":{"headline":"H","explain":"E","limits":"L","where":["p"],"facts":[[1]]}})",
        answer + R"(,"content":"text"})",
        answer + R"(,"facts":[["a",null]]})",
        answer + R"(,"facts":["a","b"]})",
        answer + R"(,"more":{}})",
        R"({"file":"/a","name":"a","status":"VERIFIED","ok":true,"label":"Verified"})",
        R"({"file":"/a","name":"a","status":"VERIFIED","ok":"true","label":"Verified","reason":""})",
    };
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(Answer::decode(line)) << line.toStdString();
    }
}

TEST(Answer, GoodAndSound) {
    struct Case {
        bool ok;
        QString status;
        QString label;
        bool good;
        bool sound;
    };
    // `good()` needs both `ok` and the status "VERIFIED"; the label plays no part. `sound()` asks
    // whether `ok`, status and label tell the same story. The label must match exactly, so
    // "Verified " with a space is good but not sound, while a plain "Changed" with `ok` false is
    // sound but not good.
    const QList<Case> cases = {
        {true, "VERIFIED", "Verified", true, true},
        {true, "VERIFIED", "Verified ", true, false},
        {true, "VERIFIED", "verified", true, false},
        {false, "CHANGED", "Changed", false, true},
        {true, "CHANGED", "Changed", false, false},
        {false, "VERIFIED", "Changed", false, false},
        {false, "CHANGED", "Verified", false, false},
        {false, "NO_SEAL", "No seal", false, true},
    };
    for (const Case& c : cases) {
        Answer a;
        a.ok = c.ok;
        a.status = c.status;
        a.label = c.label;
        EXPECT_EQ(a.good(), c.good) << c.status.toStdString() << " " << c.label.toStdString();
        EXPECT_EQ(a.sound(), c.sound) << c.status.toStdString() << " " << c.label.toStdString();
    }
}

TEST(Answer, NothingIsTheNotCheckedAnswer) {
    // Only the path is given; the name comes from its last component, and the rest is fixed.
    const Answer a = Answer::nothing("/Users/ann/Lease final.pdf");
    EXPECT_EQ(a.file, "/Users/ann/Lease final.pdf");
    EXPECT_EQ(a.name, "Lease final.pdf");
    EXPECT_EQ(a.status, "NOTHING");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.label, "Not checked");
    EXPECT_EQ(a.reason,
              "The check stopped before it was done with this file. Nothing was confirmed. Check it again.");
    EXPECT_FALSE(a.facts || a.more || a.content);
    // The made-up answer has to agree with itself like one from the engine, and it must never
    // count as good.
    EXPECT_TRUE(a.sound());
    EXPECT_FALSE(a.good());
}

TEST(Sealed, RequiredAndOptionalKeys) {
    const std::optional<Sealed> full = Sealed::decode(
        R"({"file":"/a.pdf","name":"a.pdf","ok":true,"out":"/a sealed.pdf","outName":"a sealed.pdf","note":"N"})");
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->ok);
    EXPECT_EQ(full->out, "/a sealed.pdf");
    EXPECT_EQ(full->outName, "a sealed.pdf");
    EXPECT_FALSE(full->error);
    EXPECT_EQ(full->note, "N");

    // Without `ok` there is no telling whether the file was sealed, so the record is refused. An
    // `error` of the wrong type refuses it too, while a null `out` only reads as absent.
    EXPECT_FALSE(Sealed::decode(R"({"file":"/a.pdf","name":"a.pdf"})"));
    EXPECT_FALSE(Sealed::decode(R"({"file":"/a.pdf","name":"a.pdf","ok":false,"error":1})"));
    EXPECT_TRUE(Sealed::decode(R"({"file":"/a.pdf","name":"a.pdf","ok":false,"error":"E","out":null})"));
}

TEST(NameOf, IsTheLastComponent) {
    // Slashes at the end are dropped before the last component is taken, so "/a//" gives "a". The
    // root has no component and stays "/", and an empty path stays empty.
    const QList<std::pair<QString, QString>> cases = {
        {"/Users/ann/a.pdf", "a.pdf"}, {"/Users/ann/Folder/", "Folder"}, {"a.pdf", "a.pdf"},
        {"/", "/"},                    {"", ""},                         {"/a//", "a"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(nameOf(path), name) << path.toStdString();
    }
}

TEST(Sentence, IsTheTroublesWordsAndOtherwiseTheGenericSentence) {
    EXPECT_EQ(Core::nothing().words,
              "Tolvane could not finish this. Nothing was confirmed. Try again, and if it keeps happening, install "
              "Tolvane again.");
    EXPECT_EQ(sentence(Trouble{"Exactly this."}), "Exactly this.");
    // A cancelled call gets the same sentence as a broken one, so code that wants to stay silent
    // after a cancel must ask `isCancelled` and not compare words.
    EXPECT_EQ(sentence(Cancelled{}), Core::nothing().words);
    // The detail "pipe" does not appear in the sentence.
    EXPECT_EQ(sentence(Broken{"pipe"}), Core::nothing().words);
    EXPECT_TRUE(isCancelled(Cancelled{}));
    EXPECT_FALSE(isCancelled(Trouble{"x"}));
}

}  // namespace
