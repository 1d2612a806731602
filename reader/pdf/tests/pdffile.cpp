/*
 * Writes small PDF files for the tests from object bodies held in order, an object's number being
 * its place in the list plus one. Bodies are pasted in unchecked, which lets a test write broken
 * ones. PagesPdf builds on PdfFile: its constructor lays down the fixed objects and the pages, a
 * test may then add or replace objects, and the bytes are put together last, with offsets taken
 * from the bodies as they then stand.
 */
#include "pdffile.h"

#include <cstdio>

namespace reader::testing {

int PdfFile::add(std::string body) {
    objects.push_back(std::move(body));
    return static_cast<int>(objects.size());
}

int PdfFile::stream(const std::string& entries, const std::string& data) {
    return add("<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
               data + "\nendstream");
}

int PdfFile::reserve() { return add("null"); }

void PdfFile::set(int number, std::string body) {
    // A number not handed out yet makes at throw, and so does 0, since 0 - 1 wraps to a huge
    // index.
    objects.at(static_cast<std::size_t>(number - 1)) = std::move(body);
}

std::string PdfFile::bytes(const std::string& trailer) const {
    std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        // A table entry has to be exactly 20 bytes, since readers find one by multiplying: ten
        // digits, then ten more characters, the last two a space and a newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

PagesPdf::PagesPdf(std::vector<PageSpec> pages, std::string info, std::string catalogExtra) {
    objects.add("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    // Holds number 2 for the page tree, whose /Kids are known only once the pages are added.
    objects.reserve();
    objects.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string kids;
    for (const PageSpec& spec : pages) {
        // The page takes its number before its content does, so page index i is object 4 + 2i and
        // its content 5 + 2i. Tests write these numbers into their strings, so the order must
        // stay.
        const int page = objects.reserve();
        const int content = objects.stream("", spec.content);
        objects.set(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + spec.mediaBox +
                              " /Resources " + spec.resources + " /Contents " +
                              std::to_string(content) + " 0 R " + spec.extra + " >>");
        pageNumbers.push_back(page);
        kids += std::to_string(page) + " 0 R ";
    }
    objects.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                       std::to_string(pages.size()) + " >>");
    if (!info.empty()) {
        infoNumber = objects.add(std::move(info));
    }
}

std::string PagesPdf::bytes() const {
    std::string trailer = "/Root 1 0 R";
    if (infoNumber != 0) {
        trailer += " /Info " + std::to_string(infoNumber) + " 0 R";
    }
    return objects.bytes(trailer);
}

}  // namespace reader::testing
