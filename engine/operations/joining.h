#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Setting this Mac up with a company department from a setup line.
namespace joining {

// The Plan record: what the line would do, and whether the company folder can be reached now.
nlohmann::json plan(std::string_view line);

// Makes this Mac's department key, leaves its request in the company folder, adds the two home
// folders, and gives the Desk (waiting for the approval, or checking only).
nlohmann::json join(std::string_view line, const std::string& department);

}  // namespace joining
