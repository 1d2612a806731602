#include "pdf/pdf.h"

#include "pdf/fitz.h"
#include "pdf/info.h"
#include "pdf/jsontext.h"
#include "pdf/nesting.h"
#include "pdf/pages.h"
#include "pdf/refusals.h"
#include "pdf/second.h"
#include "pdf/work.h"

#include <string>
#include <string_view>
#include <vector>

namespace reader {

namespace {

using paper::lockedWords;
using paper::notFollowed;
using paper::tooManyNotes;
using paper::tooManyPages;

// Takes the pages in order, as one thread reading them one after another would meet them: on
// each page the media box, then the scan, then the running note total, then the rest. Gives
// their JSON texts, in order.
std::vector<std::string> pageTexts(paper::Pages& pages) {
    using Reading = paper::PageReading::State;
    using Scan = paper::PageScan::State;
    std::vector<std::string> texts;
    texts.reserve(pages.readings.size());
    std::int64_t notes = 0;
    std::int64_t work = 0;
    for (std::size_t i = 0; i < pages.readings.size(); ++i) {
        paper::PageReading& reading = pages.readings[i];
        const paper::PageScan& scan = pages.scans[i];
        if (reading.state == Reading::tooDeep) {
            stop(notFollowed);
        }
        if (reading.state == Reading::missing || reading.state == Reading::badBox) {
            unreadable();
        }
        if (scan.state == Scan::refused) {
            stop(notFollowed);
        }
        if (scan.state != Scan::counted) {
            unreadable();
        }
        notes += reading.notes;
        if (notes > maxNotes) {
            stop(tooManyNotes);
        }
        work += reading.work;
        if (reading.state == Reading::costly || work > paper::mostWork) {
            stop(notFollowed);
        }
        if (reading.state != Reading::read) {
            unreadable();
        }
        texts.push_back(std::move(reading.json));
    }
    return texts;
}

}  // namespace

void pdf(Content content) {
    setBoundSentence(notFollowed);
    const paper::Fitz fitz;
    fz_context* context = fitz.context();
    if (context == nullptr) {
        unreadable();
    }
    const paper::Document first = paper::open(context, content);
    if (!first) {
        unreadable();
    }
    // Before the second reader: it cannot open a locked document at all.
    if (paper::locked(context, first.get())) {
        stop(lockedWords);
    }
    // MuPDF looks destinations up in the name trees by recursion.
    if (!paper::namesNestWithin(context, first.get(), paper::deepestNameTree)) {
        stop(notFollowed);
    }
    const auto second = paper::Second::open(content);
    if (!second) {
        unreadable();
    }
    const int count = paper::pageCount(context, first.get());
    if (count <= 0 || static_cast<std::size_t>(count) != second->pageCount()) {
        unreadable();
    }
    if (count > maxPages) {
        stop(tooManyPages);
    }
    paper::Pages pages = paper::readPages(fitz, content, first.get(), *second, count);
    std::vector<std::string> texts = pageTexts(pages);
    const auto information = paper::info(context, first.get());
    if (!information) {
        unreadable();
    }
    // The result's object, its keys sorted, round the pages' texts as their threads made them;
    // written in parts, so that megabytes of pictures are not copied once more.
    const std::string head = "{\"info\":" + paper::jsonText(*information) + ",\"pages\":[";
    std::vector<std::string_view> parts{head};
    parts.reserve(texts.size() + 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i + 1 < texts.size()) {
            texts[i] += ',';
        }
        parts.emplace_back(texts[i]);
    }
    parts.emplace_back("]}");
    writeResult(parts);
}

}  // namespace reader
