/*
 * Decides from the header alone whether decoding may go on, and holds the sentences for refusals.
 * A picture passes when admit returns.
 */
#include "picture/header.h"

#include "base/base.h"

#include <string_view>

namespace reader::pixels {

namespace {
constexpr std::int64_t maxSide = 60000;
constexpr std::string_view tooLargeWords = "The picture is too large to compare.";
}

void admit(const Header& header) {
    if (header.count < 1) unreadable();
    if (header.count > 1)
        stop("The file holds more than one picture (pages or an animation), so it was not compared.");
    if (header.width < 1 || header.height < 1) unreadable();
    // Checking the sides first keeps the product at 3,600,000,000 or less, well within 64 bits.
    if (header.width > maxSide || header.height > maxSide || header.width * header.height > maxPoints)
        tooLarge();
}

void tooLarge() { stop(tooLargeWords); }

void startPicture() { setBoundSentence(tooLargeWords); }

void incomplete() { stop("The picture file is not complete."); }

}  // namespace reader::pixels
