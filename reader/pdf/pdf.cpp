#include "pdf/pdf.h"

#include "pdf/fitz.h"
#include "pdf/info.h"
#include "pdf/nesting.h"
#include "pdf/pages.h"
#include "pdf/refusals.h"
#include "pdf/second.h"
#include "pdf/work.h"

#include <nlohmann/json.hpp>

#include <string>

namespace reader {

namespace {

using paper::lockedWords;
using paper::notFollowed;
using paper::tooManyNotes;
using paper::tooManyPages;

// Takes the pages in order, as one thread reading them one after another would meet them: on
// each page the media box, then the scan, then the running note total, then the rest.
nlohmann::json pageList(paper::Pages& pages) {
    using Reading = paper::PageReading::State;
    using Scan = paper::PageScan::State;
    nlohmann::json list = nlohmann::json::array();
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
        reading.page["ops"] = {scan.invisible, scan.pictures};
        list.push_back(std::move(reading.page));
    }
    return list;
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
    nlohmann::json list = pageList(pages);
    const auto information = paper::info(context, first.get());
    if (!information) {
        unreadable();
    }
    const nlohmann::json result{{"info", *information}, {"pages", std::move(list)}};
    const std::string text = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    writeResult({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace reader
