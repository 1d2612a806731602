#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The engine's answers: one compact JSON object a line on standard output, written whole and
// flushed at once, so that the window sees each answer as soon as it is known.
namespace output {

// A record as an answer to the window (answer() below), as a line of its own.
void line(const nlohmann::json& record);
// A record already made into text by answer(), as a line of its own.
void send(std::string text);

// The one form every failure takes: {"error": sentence}.
void error(const std::string& sentence);

// The compact text of a record, with any bytes that are not UTF-8 replaced, so that no path can
// make writing fail.
std::string text(const nlohmann::json& record);

// The compact text of an answer to the window. File names are bytes: each byte of a string that
// is not part of well-formed UTF-8 is written as the escape of a lone surrogate, \udc80 to
// \udcff, which the window reads back as that same byte, so that every path the engine names
// is the very path it was given or found.
std::string answer(const nlohmann::json& record);

}  // namespace output
