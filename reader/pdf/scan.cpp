#include "pdf/scan.h"

#include "base/base.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <charconv>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace reader::paper {

namespace {

constexpr std::int64_t mostStreams = 20000;
constexpr std::int64_t deepest = 12;

// Decoded content, over every distinct stream scanned in the document. A few kilobytes of
// compressed content can decode to gigabytes; real documents stay far below.
constexpr std::int64_t mostDecoded = std::int64_t{256} << 20;
std::int64_t decoded = 0;

// Passes decoded content on while the document's budget lasts; past it, stops the decoder and
// remembers why.
class Budget final : public Pipeline {
public:
    explicit Budget(Pipeline* next) : Pipeline("content budget", next) {}

    void write(unsigned char const* data, size_t length) override {
        if (length > static_cast<std::uint64_t>(mostDecoded - decoded)) {
            spent = true;
            throw std::length_error("content budget spent");
        }
        decoded += static_cast<std::int64_t>(length);
        getNext()->write(data, length);
    }

    void finish() override { getNext()->finish(); }

    bool spent = false;
};

// The resources a stream's names are looked up in: its own, then those it was painted from.
struct Scope final {
    QPDFObjectHandle resources;
    const Scope* parent;
};

// The decoded bytes of one content stream; a stream whose filters QPDF does not know gives
// nothing, one that breaks off gives what was decoded before the break. Throws Refused once the
// document's content passes its budget.
std::string decodedContent(QPDFObjectHandle stream) {
    std::string part;
    Pl_String sink("content", nullptr, part);
    Budget budget(&sink);
    bool filtered = false;
    try {
        stream.pipeStreamData(&budget, &filtered, 0, qpdf_dl_specialized, true, false);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
    }
    if (budget.spent) {
        throw Refused{};
    }
    return filtered ? part + '\n' : std::string();
}

bool isThree(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc{} && stop == end && value == 3;
}

// What the last operand before an operator was, as far as "Tr" and "Do" care.
enum class Operand { none, three, name, other };

// Where the tokens of a content stream leave off: the next stream of a page's array goes on
// from there, as if the streams were one.
struct Carry final {
    Operand last = Operand::none;
    std::string name;
    int nesting = 0;  // open arrays and dictionaries: their items are one operand
};

// What one content stream does that the scan counts, in order, whatever resources it is painted
// with: made once for each stream (and the nesting it starts in), then replayed at each
// painting, so that a form painted on every page is decoded and read only once.
struct Summary final {
    enum class Kind { invisible, paint, carriedTr, carriedDo };
    struct Event final {
        Kind kind;
        std::uint32_t value;  // a paint's index in names, or the length of a run of switches
    };
    std::vector<Event> events;
    std::vector<std::string> names;
    std::int64_t work = 0;  // its operators, the bytes of the strings it shows, its bytes by 128
    bool carries = false;  // whether an operand or operator of its own ends it
    Carry end;
};

// Events over the document: those kept in summaries, and those replayed at paintings. A few
// kilobytes can paint a form that paints a form, each a hundred thousand times.
constexpr std::int64_t mostEventsKept = std::int64_t{4} << 20;
constexpr std::int64_t mostEventsReplayed = std::int64_t{64} << 20;
std::int64_t eventsKept = 0;
std::int64_t eventsReplayed = 0;

// Operators, shown string bytes and content bytes over every painting, of a page and of the
// document: what MuPDF will interpret, and what a run of text makes it hold before it draws any
// of it. A page that paints a letterhead of a hundred thousand operators stays far below.
constexpr std::int64_t mostWorkOfAPage = std::int64_t{4} << 20;
constexpr std::int64_t mostWork = std::int64_t{64} << 20;
std::int64_t pageWork = 0;
std::int64_t work = 0;

void keep(Summary& summary, Summary::Kind kind, std::uint32_t name = 0) {
    if (kind == Summary::Kind::invisible && !summary.events.empty() &&
        summary.events.back().kind == Summary::Kind::invisible) {
        ++summary.events.back().value;
        return;
    }
    if (++eventsKept > mostEventsKept) {
        throw Refused{};
    }
    summary.events.push_back({kind, kind == Summary::Kind::invisible ? 1u : name});
}

std::uint32_t nameIndex(Summary& summary, const std::string& name) {
    for (std::uint32_t i = 0; i < summary.names.size(); ++i) {
        if (summary.names[i] == name) {
            return i;
        }
    }
    summary.names.push_back(name);
    return static_cast<std::uint32_t>(summary.names.size() - 1);
}

// Reads the tokens into the summary; a stream that breaks off keeps what came before the break.
void summarise(const std::string& data, Summary& summary) {
    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), data.size());
    const auto input = std::make_shared<BufferInputSource>("content", &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    Carry& state = summary.end;
    // Until the stream's first operand or operator, the operand carried in is the last one.
    bool carried = true;
    const auto operand = [&](Operand kind) {
        state.last = kind;
        carried = false;
        summary.carries = true;
    };
    for (;;) {
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        switch (token.getType()) {
        case QPDFTokenizer::tt_eof:
        case QPDFTokenizer::tt_bad:
            return;
        case QPDFTokenizer::tt_array_open:
        case QPDFTokenizer::tt_dict_open:
            ++state.nesting;
            summary.carries = true;
            break;
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close:
            state.nesting = state.nesting > 0 ? state.nesting - 1 : 0;
            operand(Operand::other);
            break;
        case QPDFTokenizer::tt_string:
            summary.work += static_cast<std::int64_t>(token.getValue().size());
            if (summary.work > mostWorkOfAPage) {
                throw Refused{};
            }
            if (state.nesting == 0) {
                operand(Operand::other);
            }
            break;
        case QPDFTokenizer::tt_word:
            if (state.nesting > 0) {
                break;
            }
            // One stream that paints more than a page may is refused before it is read to its end.
            if (++summary.work > mostWorkOfAPage) {
                throw Refused{};
            }
            if (token.getValue() == "Tr") {
                if (carried) {
                    keep(summary, Summary::Kind::carriedTr);
                } else if (state.last == Operand::three) {
                    keep(summary, Summary::Kind::invisible);
                }
            } else if (token.getValue() == "Do") {
                if (carried) {
                    keep(summary, Summary::Kind::carriedDo);
                } else if (state.last == Operand::name) {
                    keep(summary, Summary::Kind::paint, nameIndex(summary, state.name));
                }
            } else if (token.getValue() == "ID") {
                // An inline image is data up to its "EI", never an operand or a picture.
                tokenizer.expectInlineImage(input);
                if (tokenizer.readToken(input, "content", true).getType() !=
                    QPDFTokenizer::tt_inline_image) {
                    return;
                }
            }
            operand(Operand::none);
            break;
        case QPDFTokenizer::tt_integer:
            if (state.nesting == 0) {
                operand(isThree(token.getValue()) ? Operand::three : Operand::other);
            }
            break;
        case QPDFTokenizer::tt_name:
            if (state.nesting == 0) {
                operand(Operand::name);
                state.name = token.getValue();
            }
            break;
        default:
            if (state.nesting == 0) {
                operand(Operand::other);
            }
            break;
        }
    }
}

// Each content stream's summary, by object and the nesting it starts in, over the document.
std::map<std::pair<QPDFObjGen, int>, std::shared_ptr<const Summary>> summaries;

std::shared_ptr<const Summary> summaryOf(QPDFObjectHandle stream, int nesting) {
    const auto key = std::make_pair(stream.getObjGen(), nesting);
    if (stream.isIndirect()) {
        if (const auto found = summaries.find(key); found != summaries.end()) {
            return found->second;
        }
    }
    auto summary = std::make_shared<Summary>();
    summary->end.nesting = nesting;
    try {
        const std::string data = decodedContent(stream);
        // MuPDF reads the whole stream again at every painting, white space and all.
        summary->work = static_cast<std::int64_t>(data.size() / 128);
        summarise(data, *summary);
    } catch (const Refused&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A stream that breaks off keeps what it counted before the break.
    }
    if (stream.isIndirect()) {
        summaries[key] = summary;
    }
    return summary;
}

QPDFObjectHandle namedObject(const Scope& scope, const std::string& name) {
    for (const Scope* level = &scope; level != nullptr; level = level->parent) {
        QPDFObjectHandle resources = level->resources;
        if (!resources.isDictionary()) {
            continue;
        }
        QPDFObjectHandle objects = resources.getKey("/XObject");
        if (objects.isDictionary() && objects.hasKey(name)) {
            return objects.getKey(name);
        }
    }
    return QPDFObjectHandle::newNull();
}

void scanStream(QPDFObjectHandle content, const Scope& scope);

// Keeps `depth` one higher while a form is scanned, however the scan ends.
class Nested final {
public:
    Nested() { ++depth; }
    ~Nested() { --depth; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

// A progressive JPEG decodes its whole picture once for each of its scans: real ones have about
// ten, and a few kilobytes can hold tens of thousands. Each JPEG image painted is looked at once.
constexpr std::int64_t mostScans = 500;
std::set<QPDFObjGen> jpegsSeen;

bool isJpeg(QPDFObjectHandle filter) {
    if (filter.isArray() && filter.getArrayNItems() > 0) {
        filter = filter.getArrayItem(filter.getArrayNItems() - 1);
    }
    return filter.isName() && (filter.getName() == "/DCTDecode" || filter.getName() == "/DCT");
}

// Counts the scans of a JPEG image's data (markers FF DA: within a scan's coded data FF is
// always followed by 00 or a restart marker); refuses one of too many.
void checkJpeg(QPDFObjectHandle image) {
    if (!isJpeg(image.getDict().getKey("/Filter")) || (image.isIndirect() && !jpegsSeen.insert(image.getObjGen()).second)) {
        return;
    }
    // The filters before the JPEG's own are undone, the JPEG is not; what they decode to is
    // bounded by the process's memory, not by the content's budget.
    std::string data;
    Pl_String sink("jpeg", nullptr, data);
    try {
        image.pipeStreamData(&sink, 0, qpdf_dl_specialized, true, false);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
    }
    std::int64_t scans = 0;
    for (std::size_t at = data.find("\xff\xda"); at != std::string::npos; at = data.find("\xff\xda", at + 2)) {
        if (++scans > mostScans) {
            throw Refused{};
        }
    }
}

void paint(const std::string& name, const Scope& scope) {
    QPDFObjectHandle object = namedObject(scope, name);
    if (!object.isStream()) {
        return;
    }
    QPDFObjectHandle dictionary = object.getDict();
    QPDFObjectHandle subtype = dictionary.getKey("/Subtype");
    if (!subtype.isName()) {
        return;
    }
    if (subtype.getName() == "/Image") {
        ++pictures;
        checkJpeg(object);
    } else if (subtype.getName() == "/Form") {
        QPDFObjectHandle resources = dictionary.getKey("/Resources");
        if (!resources.isDictionary()) {
            return;
        }
        const Nested inside;
        scanStream(object, Scope{resources, &scope});
    }
}

// Counts what one stream does, painted with the scope, going on from what came before it.
void replay(const Summary& summary, const Scope& scope, Carry& carry) {
    eventsReplayed += static_cast<std::int64_t>(summary.events.size());
    work += summary.work;
    pageWork += summary.work;
    if (eventsReplayed > mostEventsReplayed || work > mostWork || pageWork > mostWorkOfAPage) {
        throw Refused{};
    }
    for (const Summary::Event& event : summary.events) {
        switch (event.kind) {
        case Summary::Kind::invisible:
            invisible += event.value;
            break;
        case Summary::Kind::paint:
            paint(summary.names[event.value], scope);
            break;
        case Summary::Kind::carriedTr:
            if (carry.last == Operand::three) {
                ++invisible;
            }
            break;
        case Summary::Kind::carriedDo:
            if (carry.last == Operand::name) {
                paint(carry.name, scope);
            }
            break;
        }
    }
    if (summary.carries) {
        carry = summary.end;
    }
}

// A content stream, or an array of them read as one.
void scanStream(QPDFObjectHandle content, const Scope& scope) {
    if (++streams > mostStreams || depth > deepest) {
        throw Refused{};
    }
    Carry carry;
    const auto scanOne = [&](QPDFObjectHandle stream) {
        if (stream.isStream()) {
            replay(*summaryOf(stream, carry.nesting), scope, carry);
        }
    };
    try {
        if (content.isArray()) {
            for (auto& item : content.aitems()) {
                scanOne(item);
            }
        } else {
            scanOne(content);
        }
    } catch (const Refused&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A document that breaks off keeps what it counted before the break.
    }
}

}  // namespace

void startDocument() {
    streams = 0;
    decoded = 0;
    eventsKept = 0;
    eventsReplayed = 0;
    work = 0;
    summaries.clear();
    jpegsSeen.clear();
}

void scanPage(QPDFObjectHandle page) {
    if (!page.isDictionary()) {
        throw std::runtime_error("the page is no dictionary");
    }
    pageWork = 0;
    QPDFObjectHandle resources = QPDFObjectHandle::newNull();
    QPDFObjectHandle content = QPDFObjectHandle::newNull();
    try {
        resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
        content = page.getKey("/Contents");
    } catch (const std::exception&) {
    }
    scanStream(content, Scope{resources, nullptr});
}

}  // namespace reader::paper
