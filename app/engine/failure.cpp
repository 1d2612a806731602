/*
 * Maps failures to user text; a Cancelled also gets the generic sentence, so test `isCancelled`
 * first.
 */
#include "failure.h"

#include "core.h"

QString sentence(const Failure& failure) {
    if (const Trouble* trouble = std::get_if<Trouble>(&failure)) {
        return trouble->words;
    }
    return Core::nothing().words;
}

bool isCancelled(const Failure& failure) {
    return std::holds_alternative<Cancelled>(failure);
}
