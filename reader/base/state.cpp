/*
 * Holds the limits and counters of one reading and decides what a met limit does. startReading
 * sets them all afresh. meetBound stops at once through boundMet, unless shareBounds(true) came
 * before: then it only raises a flag, which boundsMetWhileShared hands back.
 */
#include "base/base.h"

#include <atomic>

namespace reader {

std::int64_t maxPoints = 0;
std::int64_t maxPages = 0;
std::int64_t maxFinePages = 0;
std::int64_t maxNotes = 0;

std::int64_t invisible = 0;
std::int64_t pictures = 0;
std::int64_t depth = 0;
std::int64_t streams = 0;

namespace {

// A view, not a copy: the characters given to setBoundSentence must outlive every use here.
std::string_view boundSentence;
std::atomic<bool> shared{false};
std::atomic<bool> met{false};

}  // namespace

void setBoundSentence(std::string_view sentence) { boundSentence = sentence; }

void boundMet() {
    if (boundSentence.empty()) {
        unreadable();
    }
    stop(boundSentence);
}

void shareBounds(bool threads) {
    shared = threads;
    met = false;
}

bool boundsMetWhileShared() { return met.load(); }

void meetBound() {
    if (!shared.load()) {
        boundMet();
    }
    met = true;
}

void startReading() {
    maxPoints = 120000000;
    maxPages = 300;
    maxFinePages = 20;
    maxNotes = 5000;
    invisible = 0;
    pictures = 0;
    depth = 0;
    streams = 0;
}

}  // namespace reader
