#include "pdf/pages.h"

#include "base/base.h"
#include "pdf/pagetext.h"
#include "pdf/scan.h"
#include "pdf/work.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace reader::paper {

namespace {

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&set));
}

// One run over the pages, shared by its threads. Each page that is sure to end the run lowers
// `last`, so that no thread starts a page after it; the caller takes the pages in order and so
// meets the same end as a run on one thread would. A page's content is drawn only once the scan,
// which runs ahead in page order, has accepted it: a document the scan refuses for its size
// costs MuPDF nothing.
class Run final {
public:
    // The scan covers at most the first toScan pages.
    Run(int count, int toScan)
        : count(count), toScan(toScan), last(count - 1), notes(static_cast<std::size_t>(count), -1),
          works(static_cast<std::size_t>(count), 0) {
        result.readings.resize(static_cast<std::size_t>(count));
        result.scans.resize(static_cast<std::size_t>(count));
    }

    // Reads the pages still wanted with one MuPDF document, taking the next page each time.
    void read(fz_context* context, pdf_document* document) {
        Nesting nesting(context, deepestResources);
        for (;;) {
            const int index = next++;
            if (index >= count || index > last || boundsMetWhileShared()) {
                return;
            }
            PageReading& reading = result.readings[static_cast<std::size_t>(index)];
            const PageChecks checks{
                [this, index] { return scanned(index); },
                [this, index](std::int64_t notes) { return wanted(index, notes); },
            };
            try {
                reading = readPage(context, document, nesting, index, index < maxFinePages, checks);
                if (reading.state == PageReading::State::read) {
                    const PageScan scan = scanOf(index);
                    reading.json = pageText(reading.parts, scan.invisible, scan.pictures);
                    reading.parts = {};
                }
            } catch (...) {
                reading.state = PageReading::State::failed;
            }
            if (reading.state != PageReading::State::read || spentBeyond(index, reading.work)) {
                end(index);
            }
        }
    }

    // Scans the pages still wanted in order, with the document-wide counts from 0.
    void scan(const Second& second) {
        startDocument();
        for (int index = 0; index < toScan && index <= last; ++index) {
            PageScan scan;
            invisible = 0;
            pictures = 0;
            depth = 0;
            try {
                second.scan(static_cast<std::size_t>(index));
                scan = {PageScan::State::counted, invisible, pictures};
            } catch (const Refused&) {
                scan.state = PageScan::State::refused;
            } catch (...) {
                scan.state = PageScan::State::failed;
            }
            if (scan.state != PageScan::State::counted) {
                end(index);
            }
            {
                const std::lock_guard hold(scanLock);
                result.scans[static_cast<std::size_t>(index)] = scan;
                judged = index + 1;
            }
            scanMoved.notify_all();
            if (scan.state != PageScan::State::counted) {
                break;
            }
        }
        {
            const std::lock_guard hold(scanLock);
            scanOver = true;
        }
        scanMoved.notify_all();
    }

    Pages take() { return std::move(result); }

private:
    void end(int index) {
        int seen = last.load();
        while (index < seen && !last.compare_exchange_weak(seen, index)) {
        }
    }

    // Waits until the scan has judged the page or stopped before it; true when it counted the page.
    bool scanned(int index) {
        std::unique_lock hold(scanLock);
        scanMoved.wait(hold, [this, index] { return judged > index || scanOver; });
        return judged > index &&
               result.scans[static_cast<std::size_t>(index)].state == PageScan::State::counted;
    }

    // Once scanned() has counted the page.
    PageScan scanOf(int index) {
        const std::lock_guard hold(scanLock);
        return result.scans[static_cast<std::size_t>(index)];
    }

    // The page's notes are not needed once the notes counted up to it already pass the limit:
    // the run ends on that page or before it.
    bool wanted(int index, std::int64_t count) {
        std::int64_t known = 0;
        {
            const std::lock_guard hold(notesLock);
            notes[static_cast<std::size_t>(index)] = count;
            for (int i = 0; i <= index; ++i) {
                known += std::max<std::int64_t>(0, notes[static_cast<std::size_t>(i)]);
            }
        }
        if (known > maxNotes) {
            end(index);
            return false;
        }
        return true;
    }

    // Whether the work of the pages up to this one, as far as known, is more than a document
    // may cost: the run then ends on this page or before it.
    bool spentBeyond(int index, std::int64_t work) {
        const std::lock_guard hold(notesLock);
        works[static_cast<std::size_t>(index)] = work;
        std::int64_t known = 0;
        for (int i = 0; i <= index; ++i) {
            known += works[static_cast<std::size_t>(i)];
        }
        return known > mostWork;
    }

    const int count;
    const int toScan;
    std::atomic<int> next{0};
    std::atomic<int> last;
    std::mutex notesLock;
    std::vector<std::int64_t> notes;
    std::vector<std::int64_t> works;
    std::mutex scanLock;
    std::condition_variable scanMoved;
    int judged = 0;  // pages the scan has judged, from the first
    bool scanOver = false;
    Pages result;
};

// A thread's own context and document. MuPDF mends a broken document lazily, and a thread whose
// document got mended while others' did not could read differently from a one-thread run.
struct Reader final {
    explicit Reader(std::size_t store) : fitz(std::make_unique<Fitz>(store)) {}

    std::unique_ptr<Fitz> fitz;
    Document document{nullptr, {nullptr}};
    bool mended = false;
};

// The threads' stores together hold as much as one context's would, so that the memory of a
// reading does not grow with the number of cores; a picture larger than a store is still held
// while it is drawn.
std::size_t storeOfEach(std::size_t threads) { return FZ_STORE_DEFAULT / threads; }

}  // namespace

Pages readPages(const Fitz& fitz, std::span<const std::uint8_t> bytes, pdf_document* first,
                const Second& second, int count) {
    // The scan runs ahead of the pages' own checks, so it is kept from pages that a reading in
    // order would never scan: a document can be refused while a page before it fails.
    const int toScan = pagesToScan(fitz.context(), first, count);
    const bool firstMended = repaired(first);
    const auto threads = static_cast<std::size_t>(std::min(processors(), count));
    std::vector<Reader> readers;
    readers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        readers.emplace_back(storeOfEach(threads));
    }
    bool diverged = false;
    shareBounds(threads > 1);
    {
        Run run(count, toScan);
        std::vector<std::thread> workers;
        workers.emplace_back([&run, &second] { run.scan(second); });
        for (Reader& reader : readers) {
            workers.emplace_back([&run, &reader, bytes, count, firstMended] {
                fz_context* context = reader.fitz->context();
                if (context == nullptr) {
                    reader.mended = true;
                    return;
                }
                reader.document = open(context, bytes);
                if (!reader.document || pageCount(context, reader.document.get()) != count ||
                    repaired(reader.document.get()) != firstMended) {
                    reader.mended = true;
                    return;
                }
                run.read(context, reader.document.get());
                reader.mended = repaired(reader.document.get()) != firstMended;
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        diverged = boundsMetWhileShared() ||
                   std::any_of(readers.begin(), readers.end(),
                               [](const Reader& reader) { return reader.mended; });
        shareBounds(false);
        if (!diverged) {
            return run.take();
        }
    }
    // Some thread's document was mended on its own, or the threads together met the memory bound
    // that one thread might not have: read again on one thread, with the document the checks were
    // made on, as a one-thread run would have.
    readers.clear();
    Run run(count, toScan);
    std::thread scanning([&run, &second] { run.scan(second); });
    run.read(fitz.context(), first);
    scanning.join();
    return run.take();
}

}  // namespace reader::paper
