#include "expect.h"
#include "base/inprocess.h"
#include "pdf/pdf.h"

#include <nlohmann/json.hpp>

#include <cstdint>

// The input as a PDF. A PDF that is read is one JSON object: its information and its pages,
// no more of them than the limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t pages = 30;
    reader::inprocess::begin(120000000, pages, 3);
    try {
        reader::pdf(reader::Content(data, size));
    } catch (const reader::inprocess::Ended& ended) {
        using Kind = reader::inprocess::Ended::Kind;
        expect(ended.kind == Kind::unreadable || !ended.message.empty(), "a stop has its sentence");
        return 0;
    }
    const std::vector<std::uint8_t>& result = reader::inprocess::result();
    const nlohmann::json read = nlohmann::json::parse(result.begin(), result.end(), nullptr, false);
    expect(read.is_object() && read.contains("info") && read.contains("pages"), "the result has info and pages");
    expect(read["pages"].is_array() && !read["pages"].empty() && read["pages"].size() <= pages,
           "the pages are within the limit");
    return 0;
}
