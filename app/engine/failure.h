#pragma once

#include <QString>

#include <variant>

// A complete sentence for the user, shown unchanged.
struct Trouble {
    QString words;
};

// The calling work was cancelled.
struct Cancelled {};

// Anything else that went wrong (reading the engine's output, for instance). People never see
// its text; it becomes the generic sentence.
struct Broken {
    QString what;
};

using Failure = std::variant<Trouble, Cancelled, Broken>;

// The one rule that turns any failure into what the user reads: a Trouble's own words, and the
// generic sentence for everything else.
QString sentence(const Failure& failure);

bool isCancelled(const Failure& failure);

// The outcome of an engine call: a value or a failure.
template <class T>
class Result {
public:
    Result(T value) : is_(std::move(value)) {}
    Result(Failure failure) : is_(std::move(failure)) {}
    Result(Trouble trouble) : is_(Failure(std::move(trouble))) {}
    // Made in place: moving a failure that holds no text sets off a false warning in GCC 12.
    Result(Cancelled cancelled) : is_(std::in_place_type<Failure>, cancelled) {}
    Result(Broken broken) : is_(Failure(std::move(broken))) {}

    bool ok() const { return std::holds_alternative<T>(is_); }
    const T& value() const { return std::get<T>(is_); }
    T& value() { return std::get<T>(is_); }
    const Failure& failure() const { return std::get<Failure>(is_); }

private:
    std::variant<T, Failure> is_;
};
