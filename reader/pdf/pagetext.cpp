#include "pdf/pagetext.h"

#include "pdf/jsontext.h"

namespace reader::paper {

namespace {

void addPicture(std::string& text, const char* key, const std::string& base64) {
    text += key;
    text += '"';
    text += base64;
    text += '"';
}

}  // namespace

std::string pageText(const PageParts& parts, std::int64_t invisible, std::int64_t pictures) {
    std::string text;
    text.reserve(parts.img.size() + (parts.imgf ? parts.imgf->size() : 0) + 4096);
    // The keys in the order a JSON object keeps them: sorted.
    text += "{\"alist\":";
    text += jsonText(parts.alist);
    addPicture(text, ",\"img\":", parts.img);
    if (parts.imgf) {
        addPicture(text, ",\"imgf\":", *parts.imgf);
    }
    text += ",\"lines\":";
    text += parts.lines;
    text += ",\"ops\":";
    text += jsonText(nlohmann::json{invisible, pictures});
    text += ",\"text\":";
    appendString(text, parts.text);
    text += '}';
    return text;
}

}  // namespace reader::paper
