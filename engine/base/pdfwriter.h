#pragma once

#include <string>
#include <vector>

// Writes a small one-page PDF of text lines by hand, with a correct cross-reference table, so
// that the practice company needs nothing but the engine itself.
namespace pdfwriter {

struct Line {
    double x = 72;
    double y = 0;
    double size = 12;
    bool bold = false;
    std::string text;  // printable ASCII
};

struct Info {
    std::string title;
    std::string producer;
    std::string created;  // PDF date, D:20250314100500Z
};

std::string onePage(const std::vector<Line>& lines, const Info& info);

}  // namespace pdfwriter
