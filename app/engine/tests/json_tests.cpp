/*
 * Checks the JSON parser from the outside: which texts it accepts, how values read back, which of
 * two equal keys counts and how deep arrays may nest. Each text goes through `Json::parse`, which
 * gives an empty optional for a text it refuses. An accepted text is read through `object()` and
 * `value()`, and `value()` is empty for a key that is not there. The tests keep the parsed `Json`
 * in a variable of their own while they read from it.
 */
#include "fake_engine.h"
#include "json.h"

#include <gtest/gtest.h>

namespace {

TEST(Json, AcceptsStandardObjectsOnly) {
    struct Case {
        QByteArray text;
        bool parses;
    };
    // The two entries with a zero byte state their length, or the literal would end there: inside
    // a string the zero is accepted, after the closing brace it is refused. The refused texts go
    // from a wrong top level and stray bytes around the object to faults in commas, numbers, words
    // and escapes, and end with invalid UTF-8: a surrogate, a value past U+10FFFF and a sequence
    // cut short.
    const QList<Case> cases = {
        {" \t{ \"a\" : [ 1 , -0.5e+3 , 2E-7 , true , false , null , { } , [ ] ] }\r\n", true},
        {R"({"a":"\"\\\/\b\f\n\r\t\u00e9"})", true},
        {"{\"a\":\"tab\there\"}", true},
        {QByteArray("{\"a\":\"x\0y\"}", 11), true},
        {"", false},
        {"   ", false},
        {"[]", false},
        {"\"a\"", false},
        {"{} {}", false},
        {QByteArray("{}\0", 3), false},
        {"\xef\xbb\xbf{}", false},
        {"\v{}", false},
        {R"({"a":1,})", false},
        {R"({"a":[1,]})", false},
        {R"({"a" 1})", false},
        {R"({a:1})", false},
        {R"({'a':1})", false},
        {R"({"a":01})", false},
        {R"({"a":.5})", false},
        {R"({"a":1.})", false},
        {R"({"a":+1})", false},
        {R"({"a":-})", false},
        {R"({"a":1e})", false},
        {R"({"a":NaN})", false},
        {R"({"a":tru})", false},
        {R"({"a":nulll})", false},
        {R"({"a":"\x"})", false},
        {R"({"a":"\u12"})", false},
        {R"({"a":"\u12G4"})", false},
        {R"({"a":"open)", false},
        {R"({"a":"\)", false},
        {"{\"a\":\"\xed\xa0\x80\"}", false},
        {"{\"a\":\"\xf4\x90\x80\x80\"}", false},
        {"{\"a\":\"\xc3\"}", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json::parse(c.text).has_value(), c.parses) << c.text.toStdString();
    }
}

TEST(Json, ReadsValuesAsTheyWereWritten) {
    const QByteArray text =
        R"({"plain":"caf)" "\xc3\xa9" R"(","escaped":"a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00\ud800!",)"
        R"("\u006bey":true,"list":["x",null,[]],"twice":1,"twice":"last","nested":{"deep":false}})";
    const std::optional<Json> json = Json::parse(text);
    ASSERT_TRUE(json);
    const Json::Object object = json->object();

    EXPECT_EQ(object.value(QLatin1StringView("plain"))->toString(), QString::fromUtf8("caf\xc3\xa9"));
    QString expected = QString::fromUtf8("a\"b\\c/d\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
    expected += QChar(0xd800);
    expected += u'!';
    EXPECT_EQ(object.value(QLatin1StringView("escaped"))->toString(), expected);
    EXPECT_TRUE(object.value(QLatin1StringView("key"))->toBool());
    EXPECT_EQ(object.value(QLatin1StringView("twice"))->toString(), "last");
    EXPECT_FALSE(object.value(QLatin1StringView("missing")));
    // Keys are compared with case, so "Plain" does not find "plain".
    EXPECT_FALSE(object.value(QLatin1StringView("Plain")));

    QStringList kinds;
    const std::optional<Json::Value> list = object.value(QLatin1StringView("list"));
    ASSERT_TRUE(list);
    for (const Json::Value item : *list) {
        kinds << (item.isString() ? item.toString() : item.isNull() ? "null" : item.isArray() ? "array" : "?");
    }
    EXPECT_EQ(kinds, QStringList({"x", "null", "array"}));

    const Json::Value nested = *object.value(QLatin1StringView("nested"));
    ASSERT_TRUE(nested.isObject());
    const std::optional<Json::Value> deep = nested.toObject().value(QLatin1StringView("deep"));
    ASSERT_TRUE(deep && deep->isBool());
    EXPECT_FALSE(deep->toBool());
    // A key inside a nested object is not a key of the outer one.
    EXPECT_FALSE(object.value(QLatin1StringView("deep")));
}

TEST(Json, ARepeatedKeyMeansItsLastValueHoweverItIsSpelled) {
    const QList<std::pair<QByteArray, QString>> cases = {
        {R"({"file":"a","name":"n","file":"b"})", "b"},
        {R"({"file":"a","\u0066ile":"b"})", "b"},
        {R"({"\u0066ile":"a","file":"b"})", "b"},
        {R"({"\u0066ile":"a","name":"n"})", "a"},
    };
    for (const auto& [text, last] : cases) {
        const std::optional<Json> json = Json::parse(text);
        ASSERT_TRUE(json) << text.toStdString();
        const std::optional<Json::Value> file = json->object().value(QLatin1StringView("file"));
        ASSERT_TRUE(file) << text.toStdString();
        EXPECT_EQ(file->toString(), last) << text.toStdString();
        EXPECT_FALSE(json->object().value(QLatin1StringView("status"))) << text.toStdString();
    }
}

TEST(Json, NestingStopsAtTheLimitWhateverTheLength) {
    const auto nested = [](qsizetype depth) {
        return "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    // The outer object counts as a level too, so `depthLimit - 1` arrays inside it just reach the
    // limit, and one more passes it.
    EXPECT_TRUE(Json::parse(nested(Json::depthLimit - 1)));
    EXPECT_FALSE(Json::parse(nested(Json::depthLimit)));
    // Over 16 million open brackets must end in a refusal. A parser that went one call deeper for
    // each bracket, with no limit, would run out of stack here.
    EXPECT_FALSE(Json::parse("{\"a\":" + QByteArray(16 * 1024 * 1024, '[')));
}

}  // namespace
