#include "second.h"

#include "scan.h"

#include <qpdf/QPDFLogger.hh>

#include <exception>

namespace reader::paper {

namespace {

std::shared_ptr<QPDFLogger> silent() {
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    return logger;
}

}  // namespace

std::unique_ptr<Second> Second::open(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<Second> reader(new Second);
    try {
        reader->document.setLogger(silent());
        reader->document.setSuppressWarnings(true);
        reader->document.processMemoryFile("content", reinterpret_cast<const char*>(bytes.data()),
                                           bytes.size());
        reader->pages = reader->document.getAllPages();
    } catch (const std::exception&) {
        return nullptr;
    }
    return reader;
}

void Second::scan(std::size_t index) const { scanPage(pages.at(index)); }

}  // namespace reader::paper
