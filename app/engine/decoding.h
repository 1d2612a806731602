#pragma once

#include "json.h"
#include "records.h"

#include <optional>

// Records read from an already parsed line, so that a stream parses each line once and then
// reads it as several records.
template <class R>
std::optional<R> fromObject(Json::Object object);

template <>
std::optional<Line> fromObject(Json::Object object);
template <>
std::optional<Desk> fromObject(Json::Object object);
template <>
std::optional<Plan> fromObject(Json::Object object);
template <>
std::optional<Answer::Content> fromObject(Json::Object object);
template <>
std::optional<Answer> fromObject(Json::Object object);
template <>
std::optional<Sealed> fromObject(Json::Object object);
