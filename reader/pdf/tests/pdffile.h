#pragma once

#include <string>
#include <vector>

namespace reader::testing {

// Assembles a PDF from numbered objects, with the cross-reference offsets right.
class PdfFile final {
public:
    // Adds an object and returns its number; the body may refer to objects added later.
    int add(std::string body);
    // Adds a stream object with its /Length put into the dictionary entries given.
    int stream(const std::string& entries, const std::string& data);
    // Reserves a number for an object whose body is set later.
    int reserve();
    void set(int number, std::string body);

    // The file, with the given trailer entries besides /Size (such as "/Root 1 0 R").
    std::string bytes(const std::string& trailer) const;

private:
    std::vector<std::string> objects;
};

// A page of a document made by pagesPdf.
struct PageSpec final {
    std::string content;
    std::string resources = "<< /Font << /F1 3 0 R >> >>";
    std::string mediaBox = "[0 0 612 792]";
    std::string extra{};  // further page entries, such as "/Annots [...]"
};

// A document with a catalog (object 1), a page tree (object 2), Helvetica as /F1 (object 3),
// and then each page and its content. more adds objects before the file is made; info, if not
// empty, becomes the /Info dictionary's body.
class PagesPdf final {
public:
    explicit PagesPdf(std::vector<PageSpec> pages, std::string info = "",
                      std::string catalogExtra = "");
    PdfFile& file() { return objects; }
    // The object number of page index.
    int page(std::size_t index) const { return pageNumbers.at(index); }
    std::string bytes() const;

private:
    PdfFile objects;
    std::vector<int> pageNumbers;
    int infoNumber = 0;
};

}  // namespace reader::testing
