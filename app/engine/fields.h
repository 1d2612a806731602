#pragma once

#include "records.h"

#include "json.h"

#include <QLatin1StringView>

#include <optional>

// The one set of decoding rules every record follows: a required key must be present, not null
// and of its type; an optional key may be absent or null and then reads as empty; a key of the
// wrong type, required or not, makes the whole record undecodable; other keys are ignored. The
// envelope of a stream is the one exception: every object is one, so a key of its that has the
// wrong type reads as absent.
class Fields final {
public:
    explicit Fields(Json::Object object) : object_(object) {}

    template <class T>
    void required(QLatin1StringView key, T& into) {
        const std::optional<Json::Value> value = object_.value(key);
        if (!value || !read(*value, into)) {
            ok_ = false;
        }
    }

    template <class T>
    void optional(QLatin1StringView key, std::optional<T>& into) {
        readOptional<T>(key, into);
    }

    template <class T>
    void optional(QLatin1StringView key, Boxed<T>& into) {
        readOptional<T>(key, into);
    }

    // An optional key that reads as absent when it has the wrong type.
    template <class T>
    void ifOfType(QLatin1StringView key, std::optional<T>& into) {
        const std::optional<Json::Value> value = object_.value(key);
        T parsed;
        if (value && !value->isNull() && read(*value, parsed)) {
            into = std::move(parsed);
        }
    }

    // The record, when every key read well.
    template <class R>
    std::optional<R> result(R record) const {
        if (!ok_) {
            return std::nullopt;
        }
        return record;
    }

private:
    template <class T, class Holder>
    void readOptional(QLatin1StringView key, Holder& into) {
        const std::optional<Json::Value> value = object_.value(key);
        if (!value || value->isNull()) {
            return;
        }
        T parsed;
        if (read(*value, parsed)) {
            into = std::move(parsed);
        } else {
            ok_ = false;
        }
    }

    static bool read(Json::Value value, QString& into);
    static bool read(Json::Value value, bool& into);
    static bool read(Json::Value value, QStringList& into);
    static bool read(Json::Value value, Rows& into);
    static bool read(Json::Value value, Answer::Content& into);

    const Json::Object object_;
    bool ok_ = true;
};
