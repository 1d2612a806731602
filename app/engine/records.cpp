/*
 * Decodes the engine's JSON lines into records and answers a few questions about them. A decode
 * member calls decoded, which parses the bytes and hands the top object to the fromObject
 * specialization for that type; there a Fields reads the keys into a local record, and its result
 * is that record or nothing. The rest judges an Answer, builds one for an unchecked file and cuts
 * names out of paths.
 */
#include "records.h"

#include "decoding.h"
#include "fields.h"

namespace {

template <class R>
std::optional<R> decoded(QByteArrayView json) {
    const std::optional<Json> parsed = Json::parse(json);
    if (!parsed) {
        return std::nullopt;
    }
    // The object points into parsed, and parsed into the bytes of json, so both must stay alive
    // until the record has been filled.
    return fromObject<R>(parsed->object());
}

}  // namespace

// Nothing is required here, so a key of another type, as in {"files": 3}, leaves its member unset
// and the line still decodes.
template <>
std::optional<Line> fromObject(Json::Object object) {
    Fields fields(object);
    Line line;
    fields.ifOfType(QLatin1StringView("error"), line.error);
    fields.ifOfType(QLatin1StringView("files"), line.files);
    fields.ifOfType(QLatin1StringView("done"), line.done);
    fields.ifOfType(QLatin1StringView("summary"), line.summary);
    return fields.result(std::move(line));
}

// Without the first four keys there is no Desk at all, so the false defaults in the struct never
// pass for an answer from the engine.
template <>
std::optional<Desk> fromObject(Json::Object object) {
    Fields fields(object);
    Desk desk;
    fields.required(QLatin1StringView("mode"), desk.mode);
    fields.required(QLatin1StringView("practice"), desk.practice);
    fields.required(QLatin1StringView("canCheck"), desk.canCheck);
    fields.required(QLatin1StringView("canSeal"), desk.canSeal);
    fields.optional(QLatin1StringView("company"), desk.company);
    fields.optional(QLatin1StringView("department"), desk.department);
    fields.optional(QLatin1StringView("madeBy"), desk.madeBy);
    fields.optional(QLatin1StringView("madeFor"), desk.madeFor);
    fields.optional(QLatin1StringView("key"), desk.key);
    fields.optional(QLatin1StringView("note"), desk.note);
    fields.optional(QLatin1StringView("sealNote"), desk.sealNote);
    fields.optional(QLatin1StringView("examples"), desk.examples);
    fields.optional(QLatin1StringView("version"), desk.version);
    return fields.result(std::move(desk));
}

template <>
std::optional<Plan> fromObject(Json::Object object) {
    Fields fields(object);
    Plan plan;
    fields.required(QLatin1StringView("share"), plan.share);
    fields.required(QLatin1StringView("department"), plan.department);
    fields.required(QLatin1StringView("authority"), plan.authority);
    fields.required(QLatin1StringView("downloads"), plan.downloads);
    fields.required(QLatin1StringView("autostart"), plan.autostart);
    fields.required(QLatin1StringView("reachable"), plan.reachable);
    return fields.result(std::move(plan));
}

template <>
std::optional<Answer::Content> fromObject(Json::Object object) {
    Fields fields(object);
    Answer::Content content;
    fields.required(QLatin1StringView("headline"), content.headline);
    fields.required(QLatin1StringView("explain"), content.explain);
    fields.required(QLatin1StringView("limits"), content.limits);
    fields.required(QLatin1StringView("where"), content.where);
    fields.optional(QLatin1StringView("facts"), content.facts);
    return fields.result(std::move(content));
}

template <>
std::optional<Answer> fromObject(Json::Object object) {
    Fields fields(object);
    Answer answer;
    fields.required(QLatin1StringView("file"), answer.file);
    fields.required(QLatin1StringView("name"), answer.name);
    fields.required(QLatin1StringView("status"), answer.status);
    fields.required(QLatin1StringView("ok"), answer.ok);
    fields.required(QLatin1StringView("label"), answer.label);
    fields.required(QLatin1StringView("reason"), answer.reason);
    fields.optional(QLatin1StringView("facts"), answer.facts);
    fields.optional(QLatin1StringView("more"), answer.more);
    fields.optional(QLatin1StringView("content"), answer.content);
    return fields.result(std::move(answer));
}

// Decoding does not tie ok to the optional keys: ok true without out, or ok false without error,
// is accepted, so callers must test those members before use.
template <>
std::optional<Sealed> fromObject(Json::Object object) {
    Fields fields(object);
    Sealed sealed;
    fields.required(QLatin1StringView("file"), sealed.file);
    fields.required(QLatin1StringView("name"), sealed.name);
    fields.required(QLatin1StringView("ok"), sealed.ok);
    fields.optional(QLatin1StringView("out"), sealed.out);
    fields.optional(QLatin1StringView("outName"), sealed.outName);
    fields.optional(QLatin1StringView("error"), sealed.error);
    fields.optional(QLatin1StringView("note"), sealed.note);
    return fields.result(std::move(sealed));
}

// C++ wants an explicit specialization declared before the first use that would instantiate the
// general template, so the decode members, which instantiate decoded, stay below the fromObject
// specializations.
std::optional<Line> Line::decode(QByteArrayView json) {
    return decoded<Line>(json);
}

std::optional<Desk> Desk::decode(QByteArrayView json) {
    return decoded<Desk>(json);
}

std::optional<Plan> Plan::decode(QByteArrayView json) {
    return decoded<Plan>(json);
}

std::optional<Answer> Answer::decode(QByteArrayView json) {
    return decoded<Answer>(json);
}

std::optional<Sealed> Sealed::decode(QByteArrayView json) {
    return decoded<Sealed>(json);
}

bool Answer::good() const {
    return ok && status == QLatin1StringView("VERIFIED");
}

// Both comparisons must equal ok: when ok is true both texts must match, when it is false neither
// may. Status VERIFIED with ok false is therefore not sound. The label counts only here, so good
// can hold for an answer that is not sound.
bool Answer::sound() const {
    return (status == QLatin1StringView("VERIFIED")) == ok && (label == QLatin1StringView("Verified")) == ok;
}

// These values make good false and sound true, since neither text matches while ok is false.
Answer Answer::nothing(const QString& path) {
    Answer answer;
    answer.file = path;
    answer.name = nameOf(path);
    answer.status = QStringLiteral("NOTHING");
    answer.ok = false;
    answer.label = QStringLiteral("Not checked");
    answer.reason =
        QStringLiteral("The check stopped before it was done with this file. Nothing was confirmed. Check it again.");
    return answer;
}

QString nameOf(const QString& path) {
    qsizetype end = path.size();
    // Trailing slashes are dropped but the first character stays, so /a/b// gives b and // gives
    // /.
    while (end > 1 && path.at(end - 1) == u'/') {
        --end;
    }
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1StringView("/")) {
        return trimmed;
    }
    // Without a slash lastIndexOf gives -1, so the whole name is returned; an empty path gives an
    // empty name.
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}
