/*
 * Turns two descriptions of a file, one made when it was sealed and one made now, into a JSON
 * record of plain sentences for the reader. The entry for comparing them checks the kind and hands
 * over to the PDF or the picture comparison, which gathers one sentence per difference in "where"
 * and then chooses a headline from what was found. The other entries build records of the same
 * shape when no comparison is possible, or when an unsealed file shows the same as a registered
 * one. Every record has a headline, an explanation, places and limits; "facts" is added only where
 * there is something to list. Nothing is kept between calls, so each result depends on the
 * arguments alone.
 */
#include "operations/comparison.h"

#include "base/crypto.h"
#include "base/words.h"

#include <algorithm>
#include <string>
#include <vector>

namespace comparison {
namespace {

using nlohmann::json;
// The most sentences a PDF record lists. The last place is given to the remainder: of 13
// differences, 11 are listed and the twelfth entry says that 2 more were found.
constexpr std::size_t maxWhere = 12;

// Goes with PDF records even when no change was found, so that finding nothing is not taken as
// proof that the file is the sealed one.
const char* const pdfLimits =
    "This compares the words of each line, the notes and links, and a coarse picture of each whole page. It can miss "
    "small changes in drawing or colour and how a viewer turns or trims a page, and it does not make the changed file "
    "trustworthy: only the sealed original is.";
const char* const pictureLimits =
    "This compares the picture's pixels and a small grey copy of it. It can say roughly where it looks different, not "
    "exactly what changed, and it does not make the changed file trustworthy: only the sealed original is.";

// An item that is not a string becomes an empty one instead of being dropped, because callers rely
// on positions: line numbers and the fields of a note are both counted by index. Anything but an
// array gives an empty list.
std::vector<std::string> strings(const json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto& item : list) out.push_back(item.is_string() ? item.get<std::string>() : "");
    return out;
}

// The places where two small grey copies differ, by ninths of the page.
std::vector<std::string> regions(const std::string& before, const std::string& after, int width, int height,
                                 bool packed, int threshold) {
    // Indexed by row and then column; the result follows this reading order, from top left to
    // bottom right.
    static const char* const names[3][3] = {{"top left", "top", "top right"},
                                            {"left", "middle", "right"},
                                            {"bottom left", "bottom", "bottom right"}};
    // The brightness of one cell. Packed copies hold two cells in a byte, the even one in the high
    // half: a first byte of 0xA3 gives 10 for cell 0 and 3 for cell 1. There is no bounds check
    // here, so callers must have checked the length of both copies.
    const auto level = [&](const std::string& cells, int i) {
        // Plain char may be signed, and a byte such as 200 would then count as -56 and spoil the
        // difference.
        unsigned char byte = static_cast<unsigned char>(cells[packed ? i / 2 : i]);
        return packed ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte;
    };
    bool differs[3][3] = {};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int i = y * width + x;
            // One cell that differs by the threshold or more marks its whole ninth. The integer
            // division gives 0 to 2: with a height of 32, rows 0 to 10 fall in the top third, 11
            // to 21 in the middle and 22 to 31 in the bottom.
            if (std::abs(level(before, i) - level(after, i)) >= threshold) differs[y * 3 / height][x * 3 / width] = true;
        }
    }
    std::vector<std::string> out;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (differs[row][column]) out.push_back(names[row][column]);
        }
    }
    return out;
}

// Joins names as a sentence would: "top", "top and left", "top, left and middle".
std::string listed(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

// From seven of the nine places on, naming them would say less than "all over". The list must not
// be empty, or the sentence would break off after "at the"; both callers check this first.
std::string placesOf(const std::vector<std::string>& parts) {
    return parts.size() >= 7 ? "all over" : "at the " + listed(parts);
}

// Which lines of one page differ: a longest common subsequence of the lines, then each run of
// removed and added lines paired up in order.
struct LineChanges {
    // One finished sentence per difference, in page order.
    std::vector<std::string> where;
    // A changed pair counts once, so this equals the number of sentences. The caller adds it up
    // for the headline and the facts.
    std::size_t count = 0;
};

LineChanges compareLines(int page, const std::vector<std::string>& before, const std::vector<std::string>& after) {
    LineChanges changes;
    const std::size_t n = before.size(), m = after.size();
    // common[i][j] is the length of the longest common subsequence of before from i on and after
    // from j on. The extra row and column stay zero and stand for an exhausted list.
    std::vector<std::vector<std::uint32_t>> common;
    // The table takes four bytes for each pair of lines, so its size is capped at about 16 MB; two
    // pages of 2000 lines each still fit. Beyond that, lines are compared by position.
    const bool small = n * m <= 4'000'000;
    if (small) {
        common.assign(n + 1, std::vector<std::uint32_t>(m + 1, 0));
        // Filled from the end backwards, since each cell needs the ones below and to the right of
        // it.
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                common[i][j] = before[i] == after[j] ? common[i + 1][j + 1] + 1
                                                     : std::max(common[i + 1][j], common[i][j + 1]);
            }
        }
    }
    const std::string onPage = "Page " + std::to_string(page) + ", line ";
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        // Taking equal lines as soon as they meet never shortens the common subsequence, so this
        // agrees with the table.
        if (i < n && j < m && before[i] == after[j]) {
            ++i, ++j;
            continue;
        }
        std::vector<std::size_t> removed, added;
        while (i < n || j < m) {
            if (i < n && j < m && before[i] == after[j]) break;
            // Drops the line whose loss keeps the longer match ahead, and the removed one on a
            // tie. The order of the tests matters: the ends of the lists come first, and the table
            // is not touched when it was never built.
            bool takeRemoved = j >= m || (i < n && (!small || common[i + 1][j] >= common[i][j + 1]));
            // Without a table both sides move on together until two lines happen to be equal at
            // the same step. Once one list is used up, the rest of the other is taken by the code
            // below.
            if (!small && i < n && j < m) {
                removed.push_back(i++);
                added.push_back(j++);
                continue;
            }
            if (takeRemoved) {
                removed.push_back(i++);
            } else {
                added.push_back(j++);
            }
        }
        // With three lines removed and one added, the first removed line is shown as changed into
        // the added one and the other two as gone.
        std::size_t paired = std::min(removed.size(), added.size());
        for (std::size_t k = 0; k < paired; ++k) {
            // Changed and removed lines carry their number in the sealed page; lines that are new
            // carry their number in the page as it is now.
            changes.where.push_back(onPage + std::to_string(removed[k] + 1) + ": " + words::quoted(before[removed[k]]) +
                                    " now reads " + words::quoted(after[added[k]]));
        }
        for (std::size_t k = paired; k < removed.size(); ++k) {
            changes.where.push_back(onPage + std::to_string(removed[k] + 1) + " is gone: " +
                                    words::quoted(before[removed[k]]));
        }
        for (std::size_t k = paired; k < added.size(); ++k) {
            changes.where.push_back(onPage + std::to_string(added[k] + 1) + " is new: " + words::quoted(after[added[k]]));
        }
        // The larger of the two, because a pair is one difference: three removed and one added
        // count as three.
        changes.count += std::max(removed.size(), added.size());
    }
    return changes;
}

// Notes are matched by their position on the page, not by content, so one put in before others
// shifts those after it. The caller uses the number of sentences returned as its count of changes.
std::vector<std::string> compareNotes(int page, const json& before, const json& after) {
    std::vector<std::string> where;
    const std::string onPage = "Page " + std::to_string(page) + ": ";
    // A missing or malformed list counts as empty, so notes on the other side then show up as
    // added or removed.
    const std::size_t n = before.is_array() ? before.size() : 0, m = after.is_array() ? after.size() : 0;
    for (std::size_t k = 0; k < std::min(n, m); ++k) {
        auto old = strings(before[k]), now = strings(after[k]);
        // The fields are read by index: 0 the kind, 1 where it leads, 2 its text, 3 the name of a
        // form field, 4 what it holds. Padding with empty strings makes short entries readable,
        // and anything past the fifth field is ignored.
        old.resize(5), now.resize(5);
        const std::string kind = now[0] == "Link" ? "a link" : now[0] == "Widget" ? "a form field" : "a note";
        // Only the first difference in this order is told, so a note gives at most one sentence.
        // The last branch is left for a change of kind or of field name.
        if (old[1] != now[1]) {
            where.push_back(onPage + kind + " now leads to " + words::quoted(now[1].empty() ? "nowhere" : now[1]) +
                            (old[1].empty() ? "" : " (it led to " + words::quoted(old[1]) + ")"));
        } else if (old[4] != now[4]) {
            where.push_back(onPage + "the form field " + words::quoted(now[3]) + " now holds " + words::quoted(now[4]) +
                            " (it held " + words::quoted(old[4]) + ")");
        } else if (old[2] != now[2]) {
            where.push_back(onPage + kind + " now reads " + words::quoted(now[2]) + " (it read " +
                            words::quoted(old[2]) + ")");
        } else if (old != now) {
            where.push_back(onPage + kind + " changed");
        }
    }
    // All surplus notes share a single sentence, so five added ones raise the caller's count by
    // one.
    if (m > n) {
        where.push_back(onPage + words::many(m - n, "note or link was", "notes or links were") + " added");
    } else if (n > m) {
        where.push_back(onPage + words::many(n - m, "note or link was", "notes or links were") + " removed");
    }
    return where;
}

// Both descriptions must hold "pages" and "info", and each page "lines" and "notes": indexing a
// const json with a key it lacks is undefined. The keys read through value() may be missing.
json comparePdf(const json& sealed, const json& now) {
    const json& oldPages = sealed["pages"];
    const json& newPages = now["pages"];
    std::vector<std::string> where;
    // Each counter belongs to one kind of sentence, and the headline is chosen from them. A new
    // kind of difference needs a counter and a headline too, or it could be reported as no change.
    std::size_t linesChanged = 0, pagesLooking = 0, notesChanged = 0, drawingChanged = 0;
    // Pages are compared by number up to the shorter count; the surplus is reported once, after
    // the loop.
    const std::size_t common = std::min(oldPages.size(), newPages.size());
    for (std::size_t p = 0; p < common; ++p) {
        const json& before = oldPages[p];
        const json& after = newPages[p];
        const int page = static_cast<int>(p) + 1;
        LineChanges lines = compareLines(page, strings(before["lines"]), strings(after["lines"]));
        linesChanged += lines.count;
        where.insert(where.end(), lines.where.begin(), lines.where.end());
        // The look is compared only when the words agree, since changed words alter the look as
        // well and would be told twice.
        if (lines.count == 0 && before.value("look", "") != after.value("look", "")) {
            ++pagesLooking;
            auto oldThumb = crypto::fromBase64(before.value("thumb", ""));
            auto newThumb = crypto::fromBase64(after.value("thumb", ""));
            std::vector<std::string> parts;
            // Both copies must decode and have exactly half a byte per cell, because regions()
            // reads them unchecked. Otherwise no place is named and the page is called slightly
            // different.
            if (oldThumb && newThumb && oldThumb->size() == newThumb->size() &&
                oldThumb->size() == description::pageThumbWidth * description::pageThumbHeight / 2) {
                // Packed levels run from 0 to 15, and a threshold of 2 lets a difference of a
                // single step pass as equal.
                parts = regions(*oldThumb, *newThumb, description::pageThumbWidth, description::pageThumbHeight, true, 2);
            }
            where.push_back("Page " + std::to_string(page) + " looks " +
                            (parts.empty() ? "slightly different" : "different " + placesOf(parts)) +
                            ", though its words are the same");
        }
        auto notes = compareNotes(page, before["notes"], after["notes"]);
        notesChanged += notes.size();
        where.insert(where.end(), notes.begin(), notes.end());
        // A missing or non-integer number counts as zero.
        const auto number = [](const json& page, const char* key) {
            return page.contains(key) && page[key].is_number_integer() ? page[key].get<std::int64_t>() : 0;
        };
        // Only an increase is told: hidden text that has gone since sealing gives no sentence,
        // whereas the number of pictures below is told in both directions.
        if (number(after, "hidden") > number(before, "hidden")) {
            ++drawingChanged;
            where.push_back("Page " + std::to_string(page) + " now has text drawn so that it cannot be seen");
        }
        if (number(after, "images") != number(before, "images")) {
            ++drawingChanged;
            where.push_back("Page " + std::to_string(page) + " now paints " +
                            words::many(static_cast<std::uint64_t>(number(after, "images")), "picture", "pictures") +
                            " (it painted " + std::to_string(number(before, "images")) + ")");
        }
    }
    // Put in front so that this sentence survives when the list is cut to its limit. With 3 pages
    // sealed and 5 now it reads "Pages 4 to 5 are new".
    if (newPages.size() > common) {
        where.insert(where.begin(), newPages.size() - common == 1
                                        ? "Page " + std::to_string(common + 1) + " is new"
                                        : "Pages " + std::to_string(common + 1) + " to " +
                                              std::to_string(newPages.size()) + " are new");
    } else if (oldPages.size() > common) {
        where.insert(where.begin(), oldPages.size() - common == 1
                                        ? "Page " + std::to_string(common + 1) + " is gone"
                                        : "Pages " + std::to_string(common + 1) + " to " +
                                              std::to_string(oldPages.size()) + " are gone");
    }
    std::size_t infoChanged = 0;
    static const std::pair<const char*, const char*> infoNames[] = {
        {"title", "title"}, {"author", "author"}, {"subject", "subject"}, {"keywords", "keywords"}};
    // Details that are absent, or no object at all, read as empty, so a title missing on one side
    // and empty on the other is no difference.
    for (const auto& [key, name] : infoNames) {
        std::string before = sealed["info"].is_object() ? sealed["info"].value(key, "") : "";
        std::string after = now["info"].is_object() ? now["info"].value(key, "") : "";
        if (before != after) {
            ++infoChanged;
            where.push_back(std::string("The document's ") + name + " now reads " + words::quoted(after) +
                            " (it read " + words::quoted(before) + ")");
        }
    }

    // The first kind that applies gives the headline, from the most telling to the least; the
    // others still appear in the list of places. It stays empty exactly when no sentence was
    // gathered.
    std::string headline;
    if (oldPages.size() != newPages.size()) {
        headline = "The number of pages changed";
    } else if (linesChanged == 1) {
        headline = "One line reads differently";
    } else if (linesChanged > 1) {
        headline = words::count(linesChanged) + " lines read differently";
    } else if (pagesLooking > 0) {
        headline = pagesLooking == 1 ? "A page looks different" : words::count(pagesLooking) + " pages look different";
    } else if (notesChanged > 0) {
        headline = "The notes or links changed";
    } else if (drawingChanged > 0) {
        headline = "What is drawn on the pages changed";
    } else if (infoChanged > 0) {
        headline = "The document's details changed";
    }

    // The array is spelled out because a bare list of pairs that each begin with a string would
    // become a JSON object.
    json facts = json::array({json::array({"Pages when sealed", words::count(oldPages.size())}),
                              json::array({"Pages now", words::count(newPages.size())})});
    if (linesChanged > 0) facts.push_back({"Lines that differ", words::count(linesChanged)});
    if (headline.empty()) {
        // The pages are drawn whole, so a page turned or trimmed since, or a file attached, is not seen.
        return {{"headline", "No change was found on the pages"},
                {"explain",
                 "Its bytes differ from the sealed file, but its pages, drawn whole, read and look the same as when "
                 "they were sealed. It may have been saved again by another program, or changed where this "
                 "comparison does not look, such as in what is attached to it or in how a viewer turns or trims its "
                 "pages. It is still not the sealed file itself."},
                {"where", json::array()},
                {"facts", facts},
                {"limits", pdfLimits}};
    }
    // The total is taken before the cut, since the closing sentence needs it to tell how many were
    // left out.
    const std::size_t all = where.size();
    if (all > maxWhere) {
        where.resize(maxWhere - 1);
        where.push_back("and " + words::many(all - where.size(), "more difference", "more differences"));
    }
    return {{"headline", headline},
            {"explain",
             "Tolvane read the file as it is now and compared it with what was sealed. It differs in the places "
             "below; the rest reads and looks as it did when it was sealed."},
            {"where", where},
            {"facts", facts},
            {"limits", pdfLimits}};
}

// Goes from certain to rough: equal pixels end the comparison, then the sizes are compared, and
// only pictures of equal size are searched for places.
json comparePicture(const json& sealed, const json& now) {
    const auto size = [](const json& d) {
        return words::count(d.value("width", 0u)) + " \u00d7 " + words::count(d.value("height", 0u)) + " pixels";
    };
    json facts = json::array({json::array({"Size when sealed", size(sealed)}), json::array({"Size now", size(now)})});
    // The two defaults differ on purpose: if neither description holds "pixels", the values are
    // unequal and the picture is not declared the same.
    if (sealed.value("pixels", "") == now.value("pixels", "x")) {
        return {{"headline", "The picture looks the same"},
                {"explain",
                 "Its bytes differ from the sealed file, but it shows exactly the same pixels as when it was sealed. "
                 "It was probably saved again by another program. It is still not the sealed file itself."},
                {"where", json::array()},
                {"facts", facts},
                {"limits", pictureLimits}};
    }
    std::vector<std::string> where;
    bool resized = sealed.value("width", 0u) != now.value("width", 0u) || sealed.value("height", 0u) != now.value("height", 0u);
    if (resized) where.push_back("The picture is now " + size(now) + " (it was " + size(sealed) + ")");
    auto oldThumb = crypto::fromBase64(sealed.value("thumb", ""));
    auto newThumb = crypto::fromBase64(now.value("thumb", ""));
    std::vector<std::string> parts;
    // These copies are not packed: one byte per cell, unlike the half byte of the page copies.
    const std::size_t cells = description::pictureThumbSide * description::pictureThumbSide;
    // Once resized, the small copies differ along every edge, so they tell nothing of where.
    if (!resized && oldThumb && newThumb && oldThumb->size() == cells && newThumb->size() == cells) {
        // Levels run from 0 to 255 here, so 100 against 115 passes as equal and 100 against 116
        // does not.
        parts = regions(*oldThumb, *newThumb, description::pictureThumbSide, description::pictureThumbSide, false, 16);
    }
    if (!parts.empty()) where.push_back("It looks different " + placesOf(parts));
    // A change of size comes first because no places are known then. The bound of seven is the one
    // in placesOf(), so the headline and "all over" change together; keep them equal.
    std::string headline = resized              ? "The picture's size changed"
                           : parts.size() >= 7 ? "The picture changed"
                           : !parts.empty()    ? "Part of the picture changed"
                                               : "The picture changed in small details";
    std::string explain =
        resized ? "Tolvane read the picture as it is now and compared it with what was sealed. Because its size "
                  "changed, it cannot tell where else it looks different."
        : parts.empty() ? "At a glance it looks as it did, but its pixels are not the ones that were sealed."
                        : "Tolvane read the picture as it is now and compared it with what was sealed.";
    return {{"headline", headline}, {"explain", explain}, {"where", where}, {"facts", facts}, {"limits", pictureLimits}};
}

}  // namespace

// Both arguments must be JSON objects, or value() throws. A change of kind is settled here because
// the two comparisons read different keys.
json changed(const json& sealed, const json& now) {
    if (sealed.value("kind", "") != now.value("kind", "")) {
        const auto noun = [](const json& d) { return d.value("kind", "") == "pdf" ? "PDF" : "picture"; };
        return {{"headline", "It is no longer the same kind of file"},
                {"explain", std::string("It was sealed as a ") + noun(sealed) + " and is now read as a " + noun(now) +
                                "."},
                {"where", json::array()},
                {"limits", now.value("kind", "") == "pdf" ? pdfLimits : pictureLimits}};
    }
    // Any kind other than "pdf" is treated as a picture, here as in the nouns above.
    return sealed.value("kind", "") == "pdf" ? comparePdf(sealed, now) : comparePicture(sealed, now);
}

// For a changed file whose present content could not be described. The kind passed in only chooses
// between the PDF and the picture wording of the general case.
json unread(const description::Shown& shown, description::Kind kind) {
    using Outcome = description::Shown::Outcome;
    std::string explain;
    switch (shown.outcome) {
        // Here the outcome brings its own sentence, which is passed on unchanged.
        case Outcome::declined:
            explain = shown.sentence;
            break;
        case Outcome::slow:
            explain = "Tolvane could not read this file in time to compare what it shows.";
            break;
        case Outcome::absent:
            explain = "The part of Tolvane that reads PDFs and pictures is missing, so what it shows was not compared "
                      "with what was sealed. Install Tolvane again.";
            break;
        // Covers every outcome not named above, so one added later gets this wording unless it is
        // given a case.
        default:
            explain = kind == description::Kind::pdf
                          ? "It can no longer be read as a PDF, so what it shows was not compared with what was sealed."
                          : "It can no longer be read as a picture, so what it shows was not compared with what was "
                            "sealed.";
    }
    return {{"headline", "What changed could not be compared"},
            {"explain", explain},
            {"where", json::array()},
            {"limits", "Only the sealed original is trustworthy. Ask the sender for it again."}};
}

json undescribed() {
    // A seal without a description was made of a file that was no PDF or picture then, or by an
    // engine that had no reader beside it.
    return {{"headline", "What changed cannot be told"},
            {"explain", "Its seal holds no description of what it showed, so Tolvane can tell that it changed but not "
                        "what changed."},
            {"where", json::array()},
            {"limits", "Only the sealed original is trustworthy. Ask the sender for it again."}};
}

// The match has already been made by the caller: nothing is compared here, and the description
// only tells whether to speak of pages or of a picture.
json same(const registry::Entry& entry, const json& description) {
    const bool pdf = description.value("kind", "") == "pdf";
    json facts = json::array({json::array({"Same as", entry.name}),
                              json::array({"Sealed by", words::who(entry.department, entry.company)}),
                              json::array({"Sealed on", words::when(entry.time)})});
    // Goes in second, right after the name it explains, and is left out when the entry has no such
    // text.
    if (!entry.what.empty()) facts.insert(facts.begin() + 1, json::array({"What it is", entry.what}));
    const std::string shows =
        pdf ? "Its pages read and look the same as those of " : "Its picture looks the same as that of ";
    // Whether this copy ever carried a seal cannot be told: it may have lost one, or be the file
    // as it was before it was sealed.
    return {{"headline", pdf ? "It shows the same pages as a sealed file" : "It shows the same picture as a sealed file"},
            {"explain", shows + words::quoted(entry.name) + ", which " + words::who(entry.department, entry.company) +
                            " sealed on " + words::when(entry.time) +
                            ". It carries no seal of its own, so nothing proves where this copy came from."},
            {"where", json::array()},
            {"facts", facts},
            {"limits", pdf ? pdfLimits : pictureLimits}};
}

}  // namespace comparison
