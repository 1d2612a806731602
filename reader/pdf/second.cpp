#include "pdf/second.h"

#include "pdf/scan.h"

#include <qpdf/QPDFLogger.hh>

#include <exception>
#include <set>
#include <utility>
#include <vector>

namespace reader::paper {

namespace {

std::shared_ptr<QPDFLogger> silent() {
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    return logger;
}

// QPDF walks the page tree by recursion, so a tree some thousands of levels deep would overflow
// the stack. Real trees are a few levels deep, and MuPDF reads none deeper than about 16.
constexpr std::size_t deepestTree = 64;

// Whether every path from the root of the page tree is at most deepestTree nodes long; walked
// with a stack of our own, each node once.
bool shallowTree(QPDF& document) {
    std::vector<std::pair<QPDFObjectHandle, std::size_t>> open;
    std::set<QPDFObjGen> seen;
    open.emplace_back(document.getRoot().getKey("/Pages"), 1);
    while (!open.empty()) {
        auto [node, level] = open.back();
        open.pop_back();
        if (level > deepestTree) {
            return false;
        }
        if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
            continue;
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            for (auto& kid : kids.aitems()) {
                open.emplace_back(kid, level + 1);
            }
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<Second> Second::open(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<Second> reader(new Second);
    try {
        reader->document.setLogger(silent());
        reader->document.setSuppressWarnings(true);
        reader->document.processMemoryFile("content", reinterpret_cast<const char*>(bytes.data()),
                                           bytes.size());
        if (!shallowTree(reader->document)) {
            return nullptr;
        }
        reader->pages = reader->document.getAllPages();
    } catch (const std::exception&) {
        return nullptr;
    }
    return reader;
}

void Second::scan(std::size_t index) const { scanPage(pages.at(index)); }

}  // namespace reader::paper
