#pragma once

#include <QByteArrayView>

#include <optional>
#include <vector>

// Cuts an engine's output into lines as it arrives: at line feeds only, with a carriage return
// before the line feed dropped and empty lines skipped. A line may be at most `limit` bytes long,
// so memory stays bounded however much, and however long, the engine prints. A byte arriving on
// `wake` stops the reading at once, even while the engine is silent.
class Lines final {
public:
    enum class Next { line, end, tooLong, broken, woken };

    static constexpr qsizetype defaultLimit = 64 * 1024 * 1024;

    Lines(int output, int wake, qsizetype limit = defaultLimit);

    // Waits for the next line; after `line`, `line()` holds it until the next call.
    Next next();
    QByteArrayView line() const { return line_; }

private:
    // Reads more of the output; the reason to stop when there is no more to look at.
    std::optional<Next> fill();

    const int output_;
    const int wake_;
    const qsizetype limit_;
    std::vector<char> buffer_;
    qsizetype start_ = 0;    // where the next line begins
    qsizetype scanned_ = 0;  // bytes before this hold no line feed of the next line
    qsizetype end_ = 0;      // bytes read so far
    bool ended_ = false;
    QByteArrayView line_;
};
