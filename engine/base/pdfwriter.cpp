/*
 * Builds the whole PDF as one string in memory. The page's drawing commands come first, because
 * their length goes into object 6; the objects are then appended one by one while their byte
 * offsets are noted, and the cross-reference table and trailer are written from those offsets.
 */
#include "base/pdfwriter.h"

#include <cstdio>

namespace pdfwriter {
namespace {

// A bare parenthesis or backslash would end or alter a PDF string, so a(b becomes (a\(b).
std::string literal(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string onePage(const std::vector<Line>& lines, const Info& info) {
    std::string content;
    for (const Line& line : lines) {
        content += "BT /" + std::string(line.bold ? "F2 " : "F1 ") + number(line.size) + " Tf " + number(line.x) + " " +
                   number(line.y) + " Td " + literal(line.text) + " Tj ET\n";
    }
    // An object's number is its place here plus one, and references such as 6 0 R, and the
    // trailer's 7 0 R, are written out by hand, so reordering breaks them.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
        "/Contents 6 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Title " + literal(info.title) + " /Producer " + literal(info.producer) + " /CreationDate " +
            literal(info.created) + " >>",
    };

    std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before appending, so it points at the object's own number.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Entry 0 heads the free list, so seven objects make a table of 8.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // Each entry must be exactly 20 bytes, the space before the newline included.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace pdfwriter
