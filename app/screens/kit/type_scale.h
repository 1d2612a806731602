#pragma once

#include <QtGlobal>

// The sizes of running text, named by their use as the palette names colours, so that every
// page sets the same kind of words at the same size.
enum class TypeScale {
    note,     // small print: a note below something, what a comparison could not see
    body,     // running text
    callout,  // words that lead a card, the name a card is about
    lead,     // the words below a page's title, a single answer
};

// The size of a step, in points.
qreal points(TypeScale step);
