#include "pdf/jsontext.h"

#include <algorithm>

namespace reader::paper {

namespace {

// A byte a JSON string holds as it is: printable ASCII, but for the two that are escaped.
bool plain(char byte) { return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\'; }

}  // namespace

std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendString(std::string& text, std::string_view value) {
    if (!std::all_of(value.begin(), value.end(), plain)) {
        text += jsonText(std::string(value));
        return;
    }
    text += '"';
    text += value;
    text += '"';
}

void appendNumber(std::string& text, double value) { text += jsonText(value); }

}  // namespace reader::paper
