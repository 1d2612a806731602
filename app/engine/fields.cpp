#include "fields.h"

#include "decoding.h"

#include <QJsonArray>

bool Fields::read(const QJsonValue& value, QString& into) {
    if (!value.isString()) {
        return false;
    }
    into = value.toString();
    return true;
}

bool Fields::read(const QJsonValue& value, bool& into) {
    if (!value.isBool()) {
        return false;
    }
    into = value.toBool();
    return true;
}

bool Fields::read(const QJsonValue& value, QStringList& into) {
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    into.clear();
    into.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isString()) {
            return false;
        }
        into.append(item.toString());
    }
    return true;
}

bool Fields::read(const QJsonValue& value, Rows& into) {
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    into.clear();
    into.reserve(array.size());
    for (const QJsonValue& item : array) {
        QStringList row;
        if (!read(item, row)) {
            return false;
        }
        into.append(std::move(row));
    }
    return true;
}

bool Fields::read(const QJsonValue& value, Answer::Content& into) {
    if (!value.isObject()) {
        return false;
    }
    const std::optional<Answer::Content> content = fromObject<Answer::Content>(value.toObject());
    if (!content) {
        return false;
    }
    into = *content;
    return true;
}
