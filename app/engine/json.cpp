/*
 * Parses one UTF-8 JSON object into a flat list of nodes and answers lookups from it. Nodes lie in
 * document order, each with a byte range into the text and the index `next` just past itself and
 * its contents, so a reader steps over a whole subtree at once. For {"a":[1,2],"b":true} the nodes
 * are object 0, key 1, array 2, numbers 3 and 4, key 5 and true 6, with `next` 5 for the array and
 * 7 for the object. Strings are decoded only when `toString` asks for it.
 */
#include "json.h"

#include <QUtf8StringView>

#include <cstring>
#include <limits>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of the four hex digits at `digits`; nothing when one is not a hex digit.
std::optional<char16_t> codeUnit(const char* digits) {
    // Each digit shifts the value by four bits: 00e9 runs through 0, 0, 14 and 14 * 16 + 9 = 233.
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(digits[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        unit = unit * 16 + digit;
    }
    return char16_t(unit);
}

}  // namespace

// Recursive descent over the bytes, one node per value, with every container's `next` set once
// its end is found.
class Json::Parser final {
public:
    Parser(QByteArrayView text, std::vector<Node>& nodes)
        : text_(text.data()), at_(text.data()), end_(text.data() + text.size()), nodes_(nodes) {}

    // The top level must be an object and only space may follow it, so {} {} is rejected.
    bool document() {
        skipSpace();
        if (at_ == end_ || *at_ != '{' || !value()) {
            return false;
        }
        skipSpace();
        return at_ == end_;
    }

private:
    bool value() {
        skipSpace();
        if (at_ == end_) {
            return false;
        }
        switch (*at_) {
        case '{':
            return container(Kind::object);
        case '[':
            return container(Kind::array);
        case '"':
            return string();
        case 't':
            return word("true", Kind::trueValue);
        case 'f':
            return word("false", Kind::falseValue);
        case 'n':
            return word("null", Kind::null);
        default:
            return number();
        }
    }

    bool container(Kind kind) {
        // The limit bounds the recursion and with it the stack. `depth_` comes down only on
        // success, since a failure ends the whole parse.
        if (++depth_ > depthLimit) {
            return false;
        }
        // The node goes in before its children and is kept as an index, because adding them may
        // move the vector's storage.
        const size_t at = add(kind, offset(), offset());
        ++at_;
        const char close = kind == Kind::object ? '}' : ']';
        skipSpace();
        // The empty container is handled apart, so that the loop can demand an item after each
        // comma: in [1,] the ] reaches `number`, which refuses it.
        if (at_ != end_ && *at_ == close) {
            ++at_;
        } else {
            for (;;) {
                if (kind == Kind::object && !member()) {
                    return false;
                }
                if (kind == Kind::array && !value()) {
                    return false;
                }
                skipSpace();
                if (at_ == end_) {
                    return false;
                }
                const char c = *at_++;
                if (c == close) {
                    break;
                }
                if (c != ',') {
                    return false;
                }
            }
        }
        nodes_[at].next = quint32(nodes_.size());
        --depth_;
        return true;
    }

    bool member() {
        skipSpace();
        if (at_ == end_ || *at_ != '"' || !string()) {
            return false;
        }
        skipSpace();
        if (at_ == end_ || *at_ != ':') {
            return false;
        }
        ++at_;
        return value();
    }

    bool string() {
        const quint32 begin = offset() + 1;
        // When no backslash comes before the first quote, that quote ends the string and the slow
        // scan is not needed. In "a\"b" the first quote found is the escaped one, but the
        // backslash before it forces the scan byte by byte.
        const char* const quote = static_cast<const char*>(std::memchr(at_ + 1, '"', end_ - at_ - 1));
        if (!quote) {
            return false;
        }
        const bool escaped = std::memchr(at_ + 1, '\\', quote - at_ - 1) != nullptr;
        if (escaped) {
            // A quote may be escaped itself, so the end is found byte by byte.
            for (++at_;; ++at_) {
                if (at_ == end_) {
                    return false;
                }
                if (*at_ == '"') {
                    break;
                }
                if (*at_ == '\\' && !escape()) {
                    return false;
                }
            }
        } else {
            at_ = quote;
        }
        add(escaped ? Kind::escapedString : Kind::string, begin, offset());
        ++at_;
        return true;
    }

    // Steps over an escape sequence, leaving `at_` on its last byte.
    bool escape() {
        if (end_ - at_ < 2) {
            return false;
        }
        switch (*++at_) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case 'u':
            // `at_` is on the u here, so five bytes must remain: the u and its four digits.
            // Checking the digits now lets `toString` read the code unit without a test.
            if (end_ - at_ < 5 || !codeUnit(at_ + 1)) {
                return false;
            }
            at_ += 4;
            return true;
        default:
            return false;
        }
    }

    bool number() {
        const quint32 begin = offset();
        if (at_ != end_ && *at_ == '-') {
            ++at_;
        }
        if (at_ == end_ || !isDigit(*at_)) {
            return false;
        }
        // A leading zero stands alone: 01 leaves the 1 unread, and the container then fails on it
        // because it expects a comma or its closing bracket.
        if (*at_ == '0') {
            ++at_;
        } else {
            skipDigits();
        }
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits()) {
                return false;
            }
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) {
                ++at_;
            }
            if (!digits()) {
                return false;
            }
        }
        add(Kind::number, begin, offset());
        return true;
    }

    // One digit or more.
    bool digits() {
        if (at_ == end_ || !isDigit(*at_)) {
            return false;
        }
        skipDigits();
        return true;
    }

    void skipDigits() {
        while (at_ != end_ && isDigit(*at_)) {
            ++at_;
        }
    }

    bool word(QByteArrayView spelled, Kind kind) {
        if (!QByteArrayView(at_, end_ - at_).startsWith(spelled)) {
            return false;
        }
        add(kind, offset(), offset() + quint32(spelled.size()));
        at_ += spelled.size();
        return true;
    }

    void skipSpace() {
        while (at_ != end_ && isSpace(*at_)) {
            ++at_;
        }
    }

    size_t add(Kind kind, quint32 begin, quint32 end) {
        nodes_.push_back({begin, end, quint32(nodes_.size() + 1), kind});
        return nodes_.size() - 1;
    }

    quint32 offset() const { return quint32(at_ - text_); }

    const char* const text_;
    const char* at_;
    const char* const end_;
    std::vector<Node>& nodes_;
    int depth_ = 0;
};

// Checking UTF-8 once here lets the parser compare single bytes, since an ASCII byte never occurs
// inside a longer UTF-8 sequence.
std::optional<Json> Json::parse(QByteArrayView text) {
    // Offsets are 32 bits wide; lines are far shorter than that.
    if (text.size() >= std::numeric_limits<quint32>::max() || !QUtf8StringView(text).isValidUtf8()) {
        return std::nullopt;
    }
    Json json(text);
    // Enough for a typical record in one allocation.
    json.nodes_.reserve(32);
    if (!Parser(text, json.nodes_).document()) {
        return std::nullopt;
    }
    return json;
}

// Node 0 is the top-level object, as `document` accepts nothing else. The handle points at this
// Json, which must stay alive and in place while it is used.
Json::Object Json::object() const {
    return {this, 0};
}

QByteArrayView Json::Value::bytes() const {
    return json_->text_.sliced(node().begin, node().end - node().begin);
}

QString Json::Value::toString() const {
    const QByteArrayView text = bytes();
    if (kind() != Kind::escapedString) {
        return QString::fromUtf8(text);
    }
    QString decoded;
    decoded.reserve(text.size());
    // `run` is the start of the plain bytes not yet copied. For a\nb the escape at 1 copies a,
    // adds a line feed and sets `run` to 3, and the last slice adds b.
    qsizetype run = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            continue;
        }
        decoded += QString::fromUtf8(text.sliced(run, at - run));
        const char code = text[++at];
        switch (code) {
        case 'b':
            decoded += u'\b';
            break;
        case 'f':
            decoded += u'\f';
            break;
        case 'n':
            decoded += u'\n';
            break;
        case 'r':
            decoded += u'\r';
            break;
        case 't':
            decoded += u'\t';
            break;
        case 'u':
            // A character outside the basic plane comes as two escapes; each adds one UTF-16 unit
            // and the two meet as a surrogate pair in `decoded`.
            decoded += QChar(*codeUnit(text.data() + at + 1));
            at += 4;
            break;
        default:
            decoded += QLatin1Char(code);
            break;
        }
        run = at + 1;
    }
    decoded += QString::fromUtf8(text.sliced(run));
    return decoded;
}

Json::Object Json::Value::toObject() const {
    return {json_, at_};
}

qsizetype Json::Value::size() const {
    qsizetype items = 0;
    for (auto item = begin(); item != end(); ++item) {
        ++items;
    }
    return items;
}

Json::Value::Iterator Json::Value::begin() const {
    return {json_, at_ + 1};
}

// An empty array has `next` equal to its own index plus one, so `begin` and `end` meet.
Json::Value::Iterator Json::Value::end() const {
    return {json_, node().next};
}

bool Json::Object::isKey(quint32 at, QLatin1StringView key) const {
    const Node& name = json_->nodes_[at];
    if (name.kind == Kind::escapedString) {
        return Value(json_, at).toString() == key;
    }
    // Most names differ from the key in length or in their first byte, which settles it cheaply.
    const qsizetype size = name.end - name.begin;
    const char* const bytes = json_->text_.data() + name.begin;
    return size == key.size() && (size == 0 || (bytes[0] == key[0] && std::memcmp(bytes, key.data(), size) == 0));
}

std::optional<Json::Value> Json::Object::value(QLatin1StringView key) const {
    const std::vector<Node>& nodes = json_->nodes_;
    // A key's value is the node right after it, and that value's `next` is the following key. The
    // loop goes on after a match, so the last of duplicate keys wins: {"a":1,"a":2} gives 2.
    std::optional<Value> found;
    for (quint32 at = at_ + 1; at < nodes[at_].next; at = nodes[at + 1].next) {
        if (isKey(at, key)) {
            found = Value(json_, at + 1);
        }
    }
    return found;
}
