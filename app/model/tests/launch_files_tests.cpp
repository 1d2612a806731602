/*
 * Follows file names from a command line or a drop to the running instance: `launchFiles` makes
 * URLs, `localPaths` turns them into paths, and `Handoff` carries those as bytes. Names that are
 * not UTF-8 are compared as raw bytes. The message format is tried whole, in pieces and with input
 * that must be refused.
 */
#include "file_urls.h"
#include "handoff.h"
#include "launch_files.h"
#include "path_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LaunchFiles, TakesPathsAndUrlsAndSkipsOptions) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString here = folder.path();
    // A file whose name reads like a URL is still a file.
    QFile odd(here + "/notes:1.pdf");
    // The file has to exist on disk: "notes" passes for a scheme, and only finding the file makes
    // the argument a path.
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));

    struct Case {
        QStringList arguments;
        QList<QUrl> urls;
    };
    const Case cases[] = {
        {{"lease.pdf"}, {QUrl::fromLocalFile(here + "/lease.pdf")}},
        {{"../up.pdf", "./in/../a b.pdf"},
         {QUrl::fromLocalFile(QDir::cleanPath(here + "/../up.pdf")), QUrl::fromLocalFile(here + "/a b.pdf")}},
        {{"/abs/x.pdf"}, {QUrl::fromLocalFile("/abs/x.pdf")}},
        {{"file:///abs/caf%C3%A9.pdf"}, {QUrl::fromLocalFile("/abs/café.pdf")}},
        {{"https://example.org/a.pdf"}, {QUrl("https://example.org/a.pdf")}},
        {{"notes:1.pdf"}, {QUrl::fromLocalFile(here + "/notes:1.pdf")}},
        {{"--verbose", "-x", "", "a.pdf"}, {QUrl::fromLocalFile(here + "/a.pdf")}},
        {{"--", "-dash.pdf", "--", "https://b"},
         {QUrl::fromLocalFile(here + "/-dash.pdf"), QUrl::fromLocalFile(here + "/--"),
          QUrl::fromLocalFile(here + "/https:/b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(launchFiles(c.arguments, here), c.urls);
    }
}

// Names that are not UTF-8 stay the files they are, from the command line, a drop and the
// hand-over alike, and two such names never become one.
TEST(LaunchFiles, NamesThatAreNotUtf8KeepTheirBytesAtEveryDoor) {
    const QString folder = paths::fromBytes("/h/d\xe9");
    const QString ff = paths::fromBytes("a\xff.pdf");
    const QString fe = paths::fromBytes("a\xfe.pdf");

    // The folder's own name is not UTF-8 either, so joining and cleaning must keep bytes from both
    // parts. The absolute path ignores the folder.
    const QList<QUrl> launched = launchFiles({ff, fe, paths::fromBytes("/abs/\xc0\xaf.pdf")}, folder);
    QList<QByteArray> bytes;
    for (const QString& path : localPaths(launched)) {
        bytes << paths::toBytes(path);
    }
    // Compared as bytes, because a lossy conversion could turn both "a" names into the same text
    // and go unnoticed.
    EXPECT_EQ(bytes, QList<QByteArray>({"/h/d\xe9/a\xff.pdf", "/h/d\xe9/a\xfe.pdf", "/abs/\xc0\xaf.pdf"}));

    // What a file manager drops: percent-encoded bytes.
    const QList<QUrl> dropped{QUrl("file:///h/a%FF.pdf"), QUrl("file:///h/a%FE.pdf")};
    const QStringList droppedPaths = localPaths(dropped);
    ASSERT_EQ(droppedPaths.size(), 2);
    EXPECT_EQ(paths::toBytes(droppedPaths[0]), "/h/a\xff.pdf");
    EXPECT_EQ(paths::toBytes(droppedPaths[1]), "/h/a\xfe.pdf");

    QByteArray wire = Handoff{"t", droppedPaths}.encode();
    EXPECT_TRUE(wire.contains("/h/a\xff.pdf"));
    bool broken = false;
    const std::optional<Handoff> received = Handoff::take(wire, broken);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->paths, droppedPaths);
}

TEST(LocalPaths, KeepOnlyFileUrlsThatNameAFileHereInOrder) {
    // "localhost" counts as this computer and the scheme's case does not matter, while another
    // host or a relative file URL is dropped. The last name holds "?" and "#", which must come
    // back as part of the path, not as a query and a fragment.
    const QList<QUrl> urls{QUrl::fromLocalFile("/b.pdf"),
                           QUrl("https://x/a"),
                           QUrl::fromLocalFile("/a.pdf"),
                           QUrl("mailto:a@b"),
                           QUrl("file://localhost/c%20d.pdf"),
                           QUrl("FILE:///e.pdf"),
                           QUrl("file://elsewhere/f.pdf"),
                           QUrl("file:relative.pdf"),
                           QUrl::fromLocalFile("/g?h#i.pdf")};
    EXPECT_EQ(localPaths(urls), QStringList({"/b.pdf", "/a.pdf", "/c d.pdf", "/e.pdf", "/g?h#i.pdf"}));
}

TEST(Handoff, RoundTripsInPiecesAndRefusesWhatCannotBeAMessage) {
    // The newline shows that only NUL separates fields. The empty last path makes the body end in
    // two NULs, of which `take` may cut just one as the end mark.
    const Handoff sent{"token-1", {"/a b.pdf", "/caf\u00e9\n.pdf", ""}};
    const QByteArray wire = sent.encode() + Handoff{"", {}}.encode();

    // Arriving a byte at a time, the first message is complete only at its last byte.
    QByteArray buffer;
    // Starts as true, so the check in the loop also proves that `take` clears it while a message
    // is merely incomplete.
    bool broken = true;
    std::optional<Handoff> first;
    for (qsizetype i = 0; i < wire.size() && !first; ++i) {
        buffer += wire[i];
        first = Handoff::take(buffer, broken);
        ASSERT_FALSE(broken);
    }
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->token, sent.token);
    EXPECT_EQ(first->paths, sent.paths);

    ASSERT_TRUE(buffer.isEmpty());
    // The loop stopped at the end of the first message, so the rest of the wire is put in here: a
    // length of 1 and a single NUL, the smallest message `take` accepts.
    buffer = wire.mid(sent.encode().size());
    const auto second = Handoff::take(buffer, broken);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->token.isEmpty());
    EXPECT_TRUE(second->paths.isEmpty());
    EXPECT_TRUE(buffer.isEmpty());

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Hex 01000001 is 16777217, one more than the 16777216 bytes of `maxBytes`, and is refused
    // though no body follows. The third case has all 3 bytes it announces, so only the missing NUL
    // breaks it.
    const Case refused[] = {
        {"an empty message", QByteArray(4, '\0')},
        {"longer than allowed", QByteArray::fromHex("01000001")},
        {"a field without its end", QByteArray::fromHex("00000003") + "abc"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        EXPECT_FALSE(Handoff::take(bytes, broken).has_value());
        EXPECT_TRUE(broken);
    }
}

}  // namespace
