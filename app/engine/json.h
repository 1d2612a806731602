#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <vector>

// One line of the engine's output parsed as a JSON object: a flat list of nodes in document
// order that point back into the line's bytes, so that parsing allocates almost nothing and
// strings are converted only when a record reads them. The bytes must outlive the parse.
//
// The grammar is standard JSON, with two allowances kept from the parser this one replaced:
// control characters may stand unescaped inside strings, and a repeated key means its last value.
class Json final {
public:
    class Value;
    class Object;

    // At most this many arrays and objects may be open at once, so that no line can exhaust the stack.
    static constexpr int depthLimit = 1024;

    // Nothing when the bytes are not valid UTF-8, not JSON, or not an object.
    static std::optional<Json> parse(QByteArrayView text);

    Object object() const;

private:
    enum class Kind : quint8 { null, falseValue, trueValue, number, string, escapedString, array, object };

    struct Node {
        quint32 begin;  // for strings, the first byte after the opening quote
        quint32 end;    // for strings, the closing quote
        quint32 next;   // the node after this one and everything inside it
        Kind kind;
    };

    class Parser;

    explicit Json(QByteArrayView text) : text_(text) {}

    QByteArrayView text_;
    std::vector<Node> nodes_;
};

class Json::Value final {
public:
    class Iterator;

    bool isNull() const { return kind() == Kind::null; }
    bool isBool() const { return kind() == Kind::falseValue || kind() == Kind::trueValue; }
    bool isString() const { return kind() == Kind::string || kind() == Kind::escapedString; }
    bool isArray() const { return kind() == Kind::array; }
    bool isObject() const { return kind() == Kind::object; }

    bool toBool() const { return kind() == Kind::trueValue; }
    QString toString() const;
    Object toObject() const;

    // The items of an array, and how many there are.
    Iterator begin() const;
    Iterator end() const;
    qsizetype size() const;

private:
    friend class Json;

    Value(const Json* json, quint32 at) : json_(json), at_(at) {}

    const Node& node() const { return json_->nodes_[at_]; }
    Kind kind() const { return node().kind; }
    QByteArrayView bytes() const;

    const Json* json_;
    quint32 at_;
};

class Json::Value::Iterator final {
public:
    Value operator*() const { return {json_, at_}; }
    Iterator& operator++() {
        at_ = json_->nodes_[at_].next;
        return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

private:
    friend class Value;

    Iterator(const Json* json, quint32 at) : json_(json), at_(at) {}

    const Json* json_;
    quint32 at_;
};

class Json::Object final {
public:
    // The value of `key`; nothing when the object has no such key.
    std::optional<Value> value(QLatin1StringView key) const;

private:
    friend class Json;

    Object(const Json* json, quint32 at) : json_(json), at_(at) {}

    // Whether the name node at `at` reads as `key`.
    bool isKey(quint32 at, QLatin1StringView key) const;

    const Json* json_;
    quint32 at_;
};
