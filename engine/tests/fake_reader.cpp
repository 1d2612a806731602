// A stand-in for corvellseal-reader, so that comparisons can be tested against exactly the
// output they will meet. It reads the given bytes of the file and follows the "%FAKE" lines in
// them:
//   %FAKE status N sentence      end with status N (3 with the sentence on standard error)
//   %FAKE hang PATH              write its process number to PATH, then wait for ever
//   %FAKE spin                   work for ever
//   %FAKE started PATH           add the path it was given, as a line, to the file PATH
//   %FAKE gather FOLDER N        leave a file in FOLDER and wait, a minute at most, until N
//                                readers have; when they never do, end with status 2
//   %FAKE limits                 a text line with the limits it runs under
//   %FAKE page                   start a page (a PDF's first page starts by itself)
//   %FAKE line words             a text line on the page
//   %FAKE bytes                  a text line saying how many bytes it was given, as a reader
//                                that takes what follows a file for part of it would
//   %FAKE mark X Y               a black 8 × 8 square at X, Y of the page's 96 × 128 rendering
//   %FAKE note sub|target|contents|field|val
//   %FAKE ops INVISIBLE PICTURES
//   %FAKE title words
//   %FAKE size W H               a picture of W × H white pixels
//   %FAKE rect X Y W H R G B     a filled rectangle on the picture
// It writes the same output formats as the real reader: JSON for "pdf", raw pixels for "picture".
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Page {
    std::vector<std::string> lines;
    std::string grey = std::string(96 * 128, '\xff');
    nlohmann::json notes = nlohmann::json::array();
    int invisible = 0, pictures = 0;
};

std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) parts.push_back(part);
    if (!text.empty() && text.back() == by) parts.emplace_back();
    return parts;
}

std::string limits() {
    std::string said;
    for (auto [name, resource] : {std::pair{"cpu", RLIMIT_CPU}, {"data", RLIMIT_DATA}, {"core", RLIMIT_CORE}}) {
        rlimit limit{};
        ::getrlimit(resource, &limit);
        if (!said.empty()) said += ' ';
        said += std::string(name) + ' ' +
                (limit.rlim_cur == RLIM_INFINITY ? std::string("none") : std::to_string(limit.rlim_cur));
    }
    return said;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    const long long count = std::atoll(argv[3]);
    std::ifstream file(argv[2], std::ios::binary);
    if (!file || count <= 0) return 2;
    std::string bytes(static_cast<std::size_t>(count), '\0');
    file.read(bytes.data(), count);
    if (file.gcount() != count) return 2;

    std::vector<Page> pages(1);
    bool started = false;  // the current page has something on it
    std::string title;
    int width = 0, height = 0;
    std::vector<std::vector<int>> rects;
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("%FAKE ", 0) != 0) continue;
        std::istringstream words(line.substr(6));
        std::string word;
        words >> word;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (word == "hang") {
            // Named only once whole, so that whoever waits for it reads the whole number.
            std::ofstream(rest + ".part") << ::getpid() << std::flush;
            std::rename((rest + ".part").c_str(), rest.c_str());
            for (;;) ::pause();
        } else if (word == "started") {
            // One write to a file opened for appending, so that readers at once never mix lines.
            const std::string said = std::string(argv[2]) + "\n";
            const int log = ::open(rest.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (log < 0 || ::write(log, said.data(), said.size()) != static_cast<ssize_t>(said.size())) return 2;
            ::close(log);
        } else if (word == "gather") {
            std::istringstream in(rest);
            std::string folder;
            std::size_t wanted = 0;
            in >> folder >> wanted;
            std::ofstream(folder + "/" + std::to_string(::getpid())) << "here";
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            for (;;) {
                std::error_code problem;
                const auto here = std::distance(std::filesystem::directory_iterator(folder, problem),
                                                std::filesystem::directory_iterator());
                if (!problem && static_cast<std::size_t>(here) >= wanted) break;
                if (std::chrono::steady_clock::now() > deadline) return 2;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else if (word == "spin") {
            static volatile bool working = true;
            while (working) {
            }
        } else if (word == "limits") {
            pages.back().lines.push_back(limits());
        } else if (word == "status") {
            int status = std::atoi(rest.c_str());
            std::string sentence = rest.substr(rest.find(' ') == std::string::npos ? rest.size() : rest.find(' ') + 1);
            std::cerr << sentence;
            return status;
        } else if (word == "page") {
            if (started) pages.emplace_back();
            started = true;
        } else if (word == "line") {
            pages.back().lines.push_back(rest);
        } else if (word == "bytes") {
            pages.back().lines.push_back(std::to_string(count) + " bytes");
        } else if (word == "mark") {
            int x = 0, y = 0;
            std::istringstream(rest) >> x >> y;
            for (int dy = 0; dy < 8; ++dy) {
                for (int dx = 0; dx < 8; ++dx) {
                    if (x + dx < 96 && y + dy < 128) pages.back().grey[(y + dy) * 96 + x + dx] = 0;
                }
            }
        } else if (word == "note") {
            auto parts = split(rest, '|');
            parts.resize(5);
            pages.back().notes.push_back({{"sub", parts[0]}, {"target", parts[1]}, {"contents", parts[2]},
                                          {"field", parts[3]}, {"val", parts[4]}, {"under", ""}});
        } else if (word == "ops") {
            std::istringstream(rest) >> pages.back().invisible >> pages.back().pictures;
        } else if (word == "title") {
            title = rest;
        } else if (word == "size") {
            std::istringstream(rest) >> width >> height;
        } else if (word == "rect") {
            std::vector<int> r(7);
            std::istringstream in(rest);
            for (int& v : r) in >> v;
            rects.push_back(r);
        }
        if (word == "line" || word == "bytes" || word == "limits" || word == "mark" || word == "note" || word == "ops") started = true;
    }

    if (mode == "pdf") {
        if (bytes.rfind("%PDF-", 0) != 0) return 2;
        nlohmann::json out = {{"info", {{"title", title}, {"author", ""}, {"subject", ""}, {"keywords", ""}}},
                              {"pages", nlohmann::json::array()}};
        for (const Page& page : pages) {
            nlohmann::json lines = nlohmann::json::array();
            std::string text;
            double y = 800;
            for (const auto& said : page.lines) {
                lines.push_back({{"t", said}, {"y", y}, {"w", 200}, {"h", 12}});
                text += said + "\n";
                y -= 20;
            }
            out["pages"].push_back({{"text", text},
                                    {"lines", lines},
                                    {"img", base64(page.grey)},
                                    {"alist", page.notes},
                                    {"ops", {page.invisible, page.pictures}}});
        }
        std::cout << out.dump();
        return 0;
    }
    if (mode == "picture") {
        if (width <= 0 || height <= 0) return 2;
        std::string pixels(8 + 3ull * width * height, '\xff');
        for (int i = 0; i < 4; ++i) {
            pixels[i] = static_cast<char>((static_cast<std::uint32_t>(width) >> (24 - 8 * i)) & 255);
            pixels[4 + i] = static_cast<char>((static_cast<std::uint32_t>(height) >> (24 - 8 * i)) & 255);
        }
        for (const auto& r : rects) {
            for (int y = r[1]; y < r[1] + r[3] && y < height; ++y) {
                for (int x = r[0]; x < r[0] + r[2] && x < width; ++x) {
                    std::size_t at = 8 + 3ull * (static_cast<std::size_t>(y) * width + x);
                    pixels[at] = static_cast<char>(r[4]);
                    pixels[at + 1] = static_cast<char>(r[5]);
                    pixels[at + 2] = static_cast<char>(r[6]);
                }
            }
        }
        std::cout.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
        return 0;
    }
    return 2;
}
