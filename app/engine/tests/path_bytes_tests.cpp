/*
 * Checks that a file name survives the way from bytes to `QString` and back, also when it is not
 * valid UTF-8. The same names go through URLs, and through the escapes that stand for such bytes
 * in JSON lines. Valid UTF-8 reads as ordinary text, while a byte that does not fit becomes an
 * unpaired surrogate: 0xff is U+DCFF.
 */
#include "json.h"
#include "path_bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(PathBytes, EveryNameComesBackToItsBytes) {
    const QList<QByteArray> names = {
        "/h/lease.pdf",
        "/h/caf\xc3\xa9.pdf",                    // UTF-8
        "/h/a\xff.pdf",                          // a byte that starts nothing
        "/h/a\xfe.pdf",
        "/h/caf\xe9.pdf",                        // Latin-1
        "/h/\xc0\xaf.pdf",                       // an overlong slash
        "/h/\xed\xa0\x80.pdf",                   // a surrogate in UTF-8 form
        "/h/\xf4\x90\x80\x80.pdf",               // past U+10FFFF
        "/h/\xe2\x82.pdf",                       // a sequence cut short
        "/h/\xf0\x9f\x93\x84 \x80\xbf.pdf",      // four bytes, then two lone continuations
        "/h/%41 %ff \\ ? #.pdf",                 // what URLs and JSON take specially
    };
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QString path = paths::fromBytes(name);
        EXPECT_EQ(paths::toBytes(path), name);
        EXPECT_EQ(paths::fromUrl(paths::toUrl(path)), path);
        EXPECT_TRUE(paths::toUrl(path).isLocalFile());
        // Here the URL is written out as encoded text and parsed again, so the bytes must survive
        // in the text and not only inside the `QUrl` object.
        EXPECT_EQ(paths::fromUrl(QUrl(paths::toUrl(path).toString(QUrl::FullyEncoded))), path);
    }
    EXPECT_EQ(paths::fromBytes("/h/caf\xc3\xa9.pdf"), QString::fromUtf8("/h/caf\xc3\xa9.pdf"));
    // If both bytes became the same replacement character, two different files would share one
    // path.
    EXPECT_NE(paths::fromBytes("/h/a\xff.pdf"), paths::fromBytes("/h/a\xfe.pdf"));
    EXPECT_EQ(paths::fromBytes("/h/a\xff.pdf"), QStringView(u"/h/a\xdcff.pdf").toString());
}

TEST(PathBytes, TheEnginesEscapesReadAsTheSameNames) {
    const std::optional<Json> line = Json::parse(R"({"file":"/h/a\udcff.pdf","other":"/h/a\udcfe.pdf"})");
    ASSERT_TRUE(line);
    EXPECT_EQ(paths::toBytes(line->object().value(QLatin1StringView("file"))->toString()), "/h/a\xff.pdf");
    EXPECT_EQ(paths::toBytes(line->object().value(QLatin1StringView("other"))->toString()), "/h/a\xfe.pdf");
}

TEST(PathBytes, ALocalFileUrlFromElsewhereReadsAsItsBytes) {
    // `%FF` alone is not valid UTF-8, so an ordinary decoding of the URL would lose the byte.
    EXPECT_EQ(paths::toBytes(paths::fromUrl(QUrl("file:///h/a%FF%20b.pdf"))), "/h/a\xff b.pdf");
    EXPECT_EQ(paths::toBytes(paths::fromUrl(QUrl("file:///h/caf%C3%A9.pdf"))), "/h/caf\xc3\xa9.pdf");
    EXPECT_EQ(paths::fromUrl(QUrl::fromLocalFile(QString::fromUtf8("/h/caf\xc3\xa9 b.pdf"))),
              QString::fromUtf8("/h/caf\xc3\xa9 b.pdf"));
}

}  // namespace
