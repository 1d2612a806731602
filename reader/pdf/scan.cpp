#include "scan.h"

#include "base.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <charconv>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace reader::paper {

namespace {

constexpr std::int64_t mostStreams = 20000;
constexpr std::int64_t deepest = 12;

// Decoded content, over every stream scanned in the document, forms counted at each painting.
// A few kilobytes of compressed content can decode to gigabytes; real documents stay far below.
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

// The decoded bytes of a content stream or an array of them; a stream whose filters QPDF does
// not know gives nothing, one that breaks off gives what was decoded before the break. Throws
// Refused once the document's content passes its budget.
std::string contentOf(QPDFObjectHandle content) {
    std::string data;
    const auto add = [&data](QPDFObjectHandle stream) {
        if (!stream.isStream()) {
            return;
        }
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
        if (filtered) {
            data += part;
            data += '\n';
        }
    };
    if (content.isArray()) {
        for (auto& item : content.aitems()) {
            add(item);
        }
    } else {
        add(content);
    }
    return data;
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
    } else if (subtype.getName() == "/Form") {
        QPDFObjectHandle resources = dictionary.getKey("/Resources");
        if (!resources.isDictionary()) {
            return;
        }
        const Nested inside;
        scanStream(object, Scope{resources, &scope});
    }
}

// What the last operand before an operator was, as far as "Tr" and "Do" care.
enum class Operand { none, three, name, other };

void tokens(const std::string& data, const Scope& scope) {
    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), data.size());
    const auto input = std::make_shared<BufferInputSource>("content", &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    Operand last = Operand::none;
    std::string name;
    int nesting = 0;  // open arrays and dictionaries: their items are one operand
    for (;;) {
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        switch (token.getType()) {
        case QPDFTokenizer::tt_eof:
        case QPDFTokenizer::tt_bad:
            return;
        case QPDFTokenizer::tt_array_open:
        case QPDFTokenizer::tt_dict_open:
            ++nesting;
            break;
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close:
            nesting = nesting > 0 ? nesting - 1 : 0;
            last = Operand::other;
            break;
        case QPDFTokenizer::tt_word:
            if (nesting > 0) {
                break;
            }
            if (token.getValue() == "Tr" && last == Operand::three) {
                ++invisible;
            } else if (token.getValue() == "Do" && last == Operand::name) {
                paint(name, scope);
            } else if (token.getValue() == "ID") {
                // An inline image is data up to its "EI", never an operand or a picture.
                tokenizer.expectInlineImage(input);
                if (tokenizer.readToken(input, "content", true).getType() !=
                    QPDFTokenizer::tt_inline_image) {
                    return;
                }
            }
            last = Operand::none;
            break;
        case QPDFTokenizer::tt_integer:
            if (nesting == 0) {
                last = isThree(token.getValue()) ? Operand::three : Operand::other;
            }
            break;
        case QPDFTokenizer::tt_name:
            if (nesting == 0) {
                last = Operand::name;
                name = token.getValue();
            }
            break;
        default:
            if (nesting == 0) {
                last = Operand::other;
            }
            break;
        }
    }
}

void scanStream(QPDFObjectHandle content, const Scope& scope) {
    if (++streams > mostStreams || depth > deepest) {
        throw Refused{};
    }
    try {
        tokens(contentOf(content), scope);
    } catch (const Refused&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A stream that breaks off keeps what it counted before the break.
    }
}

}  // namespace

void startDocument() {
    streams = 0;
    decoded = 0;
}

void scanPage(QPDFObjectHandle page) {
    if (!page.isDictionary()) {
        throw std::runtime_error("the page is no dictionary");
    }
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
