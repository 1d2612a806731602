#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The records the engine answers with, one JSON object per line. They are decode-only values:
// the application never writes them back. Each `decode` returns nothing when the line does not
// hold the record (a required key missing, null or of the wrong type); unknown keys are ignored.

using Rows = QList<QStringList>;

// An optional part that most records lack, held apart from its record so that a record without
// it stays small. It is a value like std::optional: copies share the part, which never changes.
template <class T>
class Boxed final {
public:
    Boxed() = default;
    Boxed(T value) : held_(std::make_shared<const T>(std::move(value))) {}

    explicit operator bool() const { return held_ != nullptr; }
    const T& operator*() const { return *held_; }
    const T* operator->() const { return held_.get(); }

    // As with std::optional: equal when both are absent or both hold equal parts.
    friend bool operator==(const Boxed& a, const T& b) { return a && *a == b; }
    friend bool operator==(const Boxed& a, const Boxed& b) { return a ? b && *a == *b : !b; }

private:
    std::shared_ptr<const T> held_;
};

// The envelope that steers a stream. Every JSON object decodes as a Line.
struct Line {
    std::optional<QString> error;
    std::optional<QStringList> files;
    std::optional<bool> done;
    std::optional<QString> summary;

    static std::optional<Line> decode(QByteArrayView json);
};

// The state of this computer.
struct Desk {
    QString mode;
    bool practice = false;
    bool canCheck = false;
    bool canSeal = false;
    std::optional<QString> company;
    std::optional<QString> department;
    std::optional<QString> madeBy;
    std::optional<QString> madeFor;
    std::optional<QString> key;
    std::optional<QString> note;
    std::optional<QString> sealNote;
    std::optional<QStringList> examples;
    std::optional<QString> version;

    static std::optional<Desk> decode(QByteArrayView json);
};

// What a setup line would do.
struct Plan {
    QString share;
    QString department;
    QString authority;
    bool downloads = false;
    bool autostart = false;
    bool reachable = false;

    static std::optional<Plan> decode(QByteArrayView json);
};

// The result of checking one file. Its identity is `file`.
struct Answer {
    struct Content {
        QString headline;
        QString explain;
        QString limits;
        QStringList where;
        std::optional<Rows> facts;
    };

    QString file;
    QString name;
    QString status;
    bool ok = false;
    QString label;
    QString reason;
    Boxed<Rows> facts;
    Boxed<Rows> more;
    Boxed<Content> content;

    // The file is what its seal says.
    bool good() const;
    // The three signals (ok, status, label) agree.
    bool sound() const;
    // The answer for a file the check did not reach.
    static Answer nothing(const QString& path);

    static std::optional<Answer> decode(QByteArrayView json);
};

// The result of sealing one file. Its identity is `file`.
struct Sealed {
    QString file;
    QString name;
    bool ok = false;
    std::optional<QString> out;
    std::optional<QString> outName;
    std::optional<QString> error;
    std::optional<QString> note;

    static std::optional<Sealed> decode(QByteArrayView json);
};

// The last component of a path, as shown to people.
QString nameOf(const QString& path);
