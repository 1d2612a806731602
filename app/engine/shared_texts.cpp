/*
 * Replaces equal texts, lists and lists of rows with one kept copy, so that Qt's implicit sharing
 * lets them use the same buffer. A list is looked up whole first, and its parts are shared one by
 * one only when no equal list is kept.
 */
#include "shared_texts.h"

namespace {

// Makes `value` the equal one among `known` when there is one, and true then; else keeps it
// among them while there is room.
template <class T>
bool found(QSet<T>& known, T& value, qsizetype mostKept) {
    const auto equal = known.constFind(value);
    if (equal != known.cend()) {
        value = *equal;
        return true;
    }
    // A full set still matches what it holds but takes in nothing new.
    if (known.size() < mostKept) {
        known.insert(value);
    }
    return false;
}

}  // namespace

void SharedTexts::share(QString& text) {
    found(texts_, text, mostKept);
}

void SharedTexts::share(QStringList& texts) {
    if (found(lists_, texts, mostKept)) {
        return;
    }
    for (QString& text : texts) {
        share(text);
    }
}

void SharedTexts::share(Rows& rows) {
    if (found(rowLists_, rows, mostKept)) {
        return;
    }
    for (QStringList& row : rows) {
        share(row);
    }
}

void SharedTexts::share(Answer& answer) {
    share(answer.status);
    share(answer.label);
    share(answer.reason);
    for (Boxed<Rows>* part : {&answer.facts, &answer.more}) {
        if (*part) {
            // The rows are shared in a copy, which then replaces the boxed ones.
            Rows rows = **part;
            share(rows);
            *part = std::move(rows);
        }
    }
    if (answer.content) {
        Answer::Content content = *answer.content;
        share(content.headline);
        share(content.explain);
        share(content.limits);
        share(content.where);
        if (content.facts) {
            share(*content.facts);
        }
        answer.content = std::move(content);
    }
}
