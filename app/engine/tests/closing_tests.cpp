#include "core.h"
#include "engines.h"
#include "fake_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Closing lasts for the rest of the process, so these cases have a test program of their own.
namespace {

// A call whose outcome is collected when it arrives.
template <class T>
struct Pending {
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    std::optional<Result<T>> outcome;

    QString words() {
        EXPECT_TRUE(fake::eventually([this] { return outcome.has_value(); }));
        if (!outcome) {
            return "(no outcome)";
        }
        return outcome->ok() ? QString("(a desk)") : sentence(outcome->failure());
    }
};

using Start = std::function<Call(QObject*, Core::Done<Desk>)>;

std::unique_ptr<Pending<Desk>> pending(const Start& start) {
    auto call = std::make_unique<Pending<Desk>>();
    Pending<Desk>* raw = call.get();
    start(raw->receiver.get(), [raw](Result<Desk> result) { raw->outcome.emplace(std::move(result)); });
    return call;
}

std::unique_ptr<Pending<Desk>> load() {
    return pending([](QObject* r, Core::Done<Desk> d) { return Core::state(r, d); });
}

std::unique_ptr<Pending<Desk>> practise() {
    return pending([](QObject* r, Core::Done<Desk> d) { return Core::practice(true, r, d); });
}

// The engine started after the `count - 1` started since the last install.
qint64 startedEngine(qsizetype count = 1) {
    EXPECT_TRUE(fake::eventually([count] { return fake::started().size() >= count; }));
    return fake::pid();
}

const QByteArray desk = R"({"mode":"ready","practice":true,"canCheck":true,"canSeal":true})";

TEST(Closing, StopsWhatReadsAtOnceAndWaitsForWhatWritesToEnd) {
    fake::stalls();
    auto willing = load();
    const qint64 reader = startedEngine();
    fake::ignoresTermination();
    auto deaf = load();
    const qint64 deafReader = startedEngine();
    ASSERT_TRUE(fake::ignoresSigterm(deafReader));
    const QString go = QDir::temp().filePath(QString("closing-go-%1").arg(QCoreApplication::applicationPid()));
    QFile::remove(go);
    fake::waitsFor(go, {desk});
    auto writer = practise();
    const qint64 writing = startedEngine();

    std::atomic<int> idle = 0;
    Core::close([&idle] { ++idle; });
    // The readers end, the deaf one too; their calls fail with the usual sentence.
    EXPECT_TRUE(fake::eventually([&] { return fake::gone(reader) && fake::gone(deafReader); }));
    EXPECT_EQ(willing->words(), Core::nothing().words);
    EXPECT_EQ(deaf->words(), Core::nothing().words);

    // While closing, a reader no longer starts; a writer still does, and is waited for too.
    auto late = load();
    EXPECT_EQ(late->words(), Core::nothing().words);
    auto lateWriter = practise();
    const qint64 lateWriting = startedEngine(2);
    EXPECT_NE(lateWriting, writing);
    EXPECT_FALSE(fake::gone(writing));
    EXPECT_EQ(idle, 0);

    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_TRUE(fake::eventually([&] { return idle > 0; }));
    EXPECT_TRUE(fake::gone(writing));
    EXPECT_TRUE(fake::gone(lateWriting));
    EXPECT_EQ(writer->words(), "(a desk)");
    EXPECT_EQ(lateWriter->words(), "(a desk)");

    // Once nothing is left, nothing starts any more, and idle is not told again.
    EXPECT_EQ(practise()->words(), Core::nothing().words);
    EXPECT_EQ(load()->words(), Core::nothing().words);
    EXPECT_EQ(idle, 1);
    QFile::remove(go);
}

}  // namespace
