/*
 * Reads JSON values into typed fields, with one overload per target type, each checking the kind
 * before it converts and answering false on a mismatch. The row reader builds on the list reader,
 * and the content reader on `fromObject`.
 */
#include "fields.h"

#include "decoding.h"

bool Fields::read(Json::Value value, QString& into) {
    if (!value.isString()) {
        return false;
    }
    into = value.toString();
    return true;
}

bool Fields::read(Json::Value value, bool& into) {
    if (!value.isBool()) {
        return false;
    }
    into = value.toBool();
    return true;
}

bool Fields::read(Json::Value value, QStringList& into) {
    if (!value.isArray()) {
        return false;
    }
    into.clear();
    into.reserve(value.size());
    for (const Json::Value item : value) {
        if (!item.isString()) {
            // Items read before the wrong one stay in `into`, so its content counts only when the
            // result is true.
            return false;
        }
        into.append(item.toString());
    }
    return true;
}

bool Fields::read(Json::Value value, Rows& into) {
    if (!value.isArray()) {
        return false;
    }
    into.clear();
    into.reserve(value.size());
    for (const Json::Value item : value) {
        QStringList row;
        if (!read(item, row)) {
            return false;
        }
        into.append(std::move(row));
    }
    return true;
}

bool Fields::read(Json::Value value, Answer::Content& into) {
    if (!value.isObject()) {
        return false;
    }
    std::optional<Answer::Content> content = fromObject<Answer::Content>(value.toObject());
    if (!content) {
        return false;
    }
    into = std::move(*content);
    return true;
}
