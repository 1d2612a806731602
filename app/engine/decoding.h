#pragma once

#include "records.h"

#include <QByteArrayView>
#include <QJsonObject>

#include <optional>

// Records read from an already parsed line, so that a stream parses each line once and then
// reads it as several records.
template <class R>
std::optional<R> fromObject(const QJsonObject& object);

template <>
std::optional<Line> fromObject(const QJsonObject& object);
template <>
std::optional<Desk> fromObject(const QJsonObject& object);
template <>
std::optional<Plan> fromObject(const QJsonObject& object);
template <>
std::optional<Answer::Content> fromObject(const QJsonObject& object);
template <>
std::optional<Answer> fromObject(const QJsonObject& object);
template <>
std::optional<Sealed> fromObject(const QJsonObject& object);

// The line as a JSON object; nothing when it is not valid UTF-8, not JSON, or not an object.
std::optional<QJsonObject> parseObject(QByteArrayView json);
