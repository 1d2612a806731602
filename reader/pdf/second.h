#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace reader::paper {

// The second, independent reader of the same bytes: QPDF, for the page count and the content
// scan. It prints nothing and writes no file.
class Second final {
public:
    // Empty when QPDF cannot read the bytes; they must outlive the reader.
    static std::unique_ptr<Second> open(std::span<const std::uint8_t> bytes);

    std::size_t pageCount() const { return pages.size(); }

    // Scans page index (from 0), forms included, into the shared counters; throws Refused.
    void scan(std::size_t index) const;

private:
    Second() = default;

    QPDF document;
    std::vector<QPDFObjectHandle> pages;
};

}  // namespace reader::paper
