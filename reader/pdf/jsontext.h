#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace reader::paper {

// The value as the result holds it: no white space, UTF-8 as it is, and bytes that are not
// UTF-8 replaced.
std::string jsonText(const nlohmann::json& value);

// Append a string or a number as jsonText writes it, without building a value first: a string
// of plain printable ASCII, as nearly all text is, is copied as it stands.
void appendString(std::string& text, std::string_view value);
void appendNumber(std::string& text, double value);

}  // namespace reader::paper
