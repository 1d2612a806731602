#pragma once

#include "formats/description.h"
#include "storage/registry.h"

#include <nlohmann/json.hpp>

// The content explanations of a check: what a changed file shows now against what was sealed,
// why no comparison was made, or that an unsealed copy shows the same as a sealed file. Each is
// an object with "headline", "explain", "where", "facts" and "limits".
namespace comparison {

nlohmann::json changed(const nlohmann::json& sealed, const nlohmann::json& now);
// The file could not be read again; `shown` says why.
nlohmann::json unread(const description::Shown& shown, description::Kind kind);
// The seal holds no description: its content was not read when it was sealed.
nlohmann::json undescribed();
nlohmann::json same(const registry::Entry& entry, const nlohmann::json& description);

}  // namespace comparison
