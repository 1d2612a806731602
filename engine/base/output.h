#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The engine's answers: one compact JSON object a line on standard output, written whole and
// flushed at once, so that the window sees each answer as soon as it is known.
namespace output {

void line(const nlohmann::json& record);
// A record already made into text by text(), as a line of its own.
void send(std::string text);

// The one form every failure takes: {"error": sentence}.
void error(const std::string& sentence);

// The compact text of a record, with any bytes that are not UTF-8 replaced, so that no path can
// make writing fail.
std::string text(const nlohmann::json& record);

}  // namespace output
