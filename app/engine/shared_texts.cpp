#include "shared_texts.h"

void SharedTexts::share(QString& text) {
    const auto known = known_.constFind(text);
    if (known != known_.cend()) {
        text = *known;
    } else if (known_.size() < mostKept) {
        known_.insert(text);
    }
}

void SharedTexts::share(QStringList& texts) {
    for (QString& text : texts) {
        share(text);
    }
}

void SharedTexts::share(Rows& rows) {
    for (QStringList& row : rows) {
        share(row);
    }
}

void SharedTexts::share(Answer& answer) {
    share(answer.status);
    share(answer.label);
    share(answer.reason);
    if (answer.facts) {
        share(*answer.facts);
    }
    if (answer.more) {
        share(*answer.more);
    }
    if (answer.content) {
        share(answer.content->headline);
        share(answer.content->explain);
        share(answer.content->limits);
        share(answer.content->where);
        if (answer.content->facts) {
            share(*answer.content->facts);
        }
    }
}
