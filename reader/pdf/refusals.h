#pragma once

#include <string_view>

// The sentences with which the pdf mode declines a document.
namespace reader::paper {

inline constexpr std::string_view lockedWords = "The PDF is locked with a password.";
inline constexpr std::string_view tooManyPages =
    "The PDF has more pages than this check will compare.";
inline constexpr std::string_view tooManyNotes =
    "The PDF has more notes and links than this check will compare.";
inline constexpr std::string_view notFollowed =
    "The PDF is built in a way this check will not follow.";

}  // namespace reader::paper
