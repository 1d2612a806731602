#include "base/output.h"

#include <cerrno>
#include <unistd.h>

namespace output {

std::string text(const nlohmann::json& record) {
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void line(const nlohmann::json& record) { send(text(record)); }

void send(std::string bytes) {
    bytes += '\n';
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Nobody is reading any more: the window has gone, so there is no one to answer.
        if (n <= 0) ::_exit(0);
        written += static_cast<std::size_t>(n);
    }
}

void error(const std::string& sentence) { line({{"error", sentence}}); }

}  // namespace output
