#pragma once

#include <qpdf/QPDFObjectHandle.hh>

namespace reader::paper {

// Thrown when a document's forms nest deeper, or its content streams are more, decode to more or
// paint more operators and text, than the scan follows.
struct Refused final {};

// Starts the counts that run over a whole document: `streams` and the decoded content.
void startDocument();

// Scans the page's content and every form it paints with resources of their own, adding to the
// shared counters: `invisible` for each text rendering mode 3, `pictures` for each image painted,
// `streams` for each content stream scanned, `depth` while inside a form. Throws Refused.
void scanPage(QPDFObjectHandle page);

}  // namespace reader::paper
