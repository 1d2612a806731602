/*
 * Lets a test wait for the model's asynchronous work and take the outcome as a plain value. The
 * check or seal must already be under way, since a state other than Busy ends the wait at once.
 */
#include "waiting.h"

std::optional<checking::Answers> answersOf(Model& model) {
    if (!eventually([&] { return !std::holds_alternative<checking::Busy>(model.checking()); })) {
        return std::nullopt;
    }
    if (const auto* answers = std::get_if<checking::Answers>(&model.checking())) {
        return *answers;
    }
    return std::nullopt;
}

std::optional<QList<Sealed>> sealedOf(Model& model) {
    if (!eventually([&] { return !std::holds_alternative<sealing::Busy>(model.sealing()); })) {
        return std::nullopt;
    }
    if (const auto* done = std::get_if<sealing::Done>(&model.sealing())) {
        return done->all;
    }
    return std::nullopt;
}

void reload(Model& model) {
    bool finished = false;
    model.load([&] { finished = true; });
    eventually([&] { return finished; });
}

std::optional<QString> fact(const Boxed<Rows>& rows, const QString& label) {
    // The explicit optional selects the overload below, which does the search.
    return rows ? fact(std::optional<Rows>(*rows), label) : std::nullopt;
}

std::optional<QString> fact(const std::optional<Rows>& rows, const QString& label) {
    if (rows) {
        for (const QStringList& row : *rows) {
            // The size test keeps row[1] in range; with duplicate labels the first two-cell row
            // wins.
            if (row.size() == 2 && row[0] == label) {
                return row[1];
            }
        }
    }
    return std::nullopt;
}
