#include "frame/start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "frame/bytecount.h"
#include "base/channels.h"
#include "frame/closedoff.h"
#include "closure/closure.h"
#include "frame/content.h"
#include "frame/cryptography.h"
#include "pdf/pdf.h"
#include "picture/picture.h"

namespace reader {
namespace {

void dispatch(std::string_view mode, std::string_view path, Content content) {
    if (mode == "closed-off") {
        openNoMore();
        closedOff(path);
    } else if (mode == "picture") {
        picture(content);
    } else if (mode == "pdf") {
        startCryptography();
        openNoMore();
        pdf(content);
    } else {
        unreadable();
    }
}

}  // namespace

void run(int argc, char** argv, Closure closeOff) {
    // A reader that meets trouble it did not foresee still ends with one of its own statuses:
    // a caller that stopped listening gets a failed write, an escaped exception a status 2.
    signal(SIGPIPE, SIG_IGN);
    std::set_terminate([] { _exit(2); });

    if (!occupyStandardStreams()) {
        unreadable();
    }
    const std::vector<std::string_view> args(argv, argv + argc);
    if (args.size() != 4) {
        unreadable();
    }
    const std::optional<std::int64_t> count = byteCount(args[3]);
    if (!count) {
        unreadable();
    }
    const std::string path(args[2]);
    const int input = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        unreadable();
    }
    if (!setChannelsAside()) {
        unreadable();
    }
    // The ceiling is fixed, whatever the machine: the content and a working memory beside it.
    constexpr std::int64_t working = std::int64_t{1} << 30;
    boundProcess(static_cast<std::uint64_t>(std::min(*count, std::int64_t{1} << 50) + working));
    const std::array<int, 3> kept{input, resultChannel(), messageChannel()};
    if (!closeOff(kept)) {
        stop(closureRefused);
    }
    const std::optional<Bytes> bytes = readContent(input, *count);
    if (!bytes) {
        unreadable();
    }
    startReading();
    dispatch(args[1], args[2], bytes->content());
    close(input);
    _exit(0);
}

}  // namespace reader
