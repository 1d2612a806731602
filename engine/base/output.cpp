/*
 * Writes JSON records to standard output, one per line, keeping bytes that are not valid UTF-8
 * recoverable. line() and error() pass a record through answer(), where written() walks the value
 * and quoted() writes its strings, and send() adds the newline and writes it out. text() stands
 * apart and uses the JSON library's own writer, which replaces bad bytes instead of keeping them.
 */
#include "base/output.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace output {
namespace {

// Bytes after the first in a UTF-8 sequence have 10 as their top bits: 0xA9 & 0xC0 is 0x80.
bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there starts none.
std::size_t sequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t left = text.size() - at;
    std::size_t length = 0;
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, so they get no length. For C3 A9 the
    // lead gives 2, and A9 is then checked as a continuation.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    // Also refuses a sequence cut off by the end of the text, which keeps the reads below in
    // bounds.
    if (length == 0 || left < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(byte(at + i))) return 0;
    }
    const unsigned char second = byte(at + 1);
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

void escape(unsigned value, std::string& out) {
    // Six characters and the closing zero fit as long as `value` has at most four hex digits;
    // callers stay at or below 0xDCFF.
    char code[8];
    std::snprintf(code, sizeof code, "\\u%04x", value);
    out += code;
}

// Bytes from 0x80 up are left out, so a run copied whole cannot carry unchecked UTF-8 along.
bool plain(unsigned char byte) { return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\'; }

void quoted(const std::string& text, std::string& out) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (plain(byte)) {
            // Most of a text needs no escape: it goes out a run at a time.
            std::size_t end = at + 1;
            while (end < text.size() && plain(static_cast<unsigned char>(text[end]))) ++end;
            out.append(text, at, end - at);
            at = end;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            escape(byte, out);
        } else if (const std::size_t length = sequenceAt(text, at); length > 0) {
            out.append(text, at, length);
            at += length;
            continue;
        } else {
            escape(0xDC00 + byte, out);
        }
        ++at;
    }
    out += '"';
}

void written(const nlohmann::json& value, std::string& out) {
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto item = value.begin(); item != value.end(); ++item) {
            if (!first) out += ',';
            first = false;
            // Keys take the same path as string values, so bad bytes in them are kept too.
            quoted(item.key(), out);
            out += ':';
            written(item.value(), out);
        }
        out += '}';
        break;
    }
    case nlohmann::json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            written(item, out);
        }
        out += ']';
        break;
    }
    case nlohmann::json::value_t::string:
        quoted(value.get_ref<const std::string&>(), out);
        break;
    default:
        // Numbers, booleans and null hold no text to escape, so the library writes them.
        out += value.dump();
        break;
    }
}

}  // namespace

std::string text(const nlohmann::json& record) {
    // No indent and no ASCII escaping; `replace` puts U+FFFD for bad bytes, where the default
    // handler would throw.
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string answer(const nlohmann::json& record) {
    std::string out;
    written(record, out);
    return out;
}

void line(const nlohmann::json& record) { send(answer(record)); }

// Adds the newline itself, so `bytes` should come without one; answer() escapes line breaks within
// strings, which keeps a record on one line.
void send(std::string bytes) {
    bytes += '\n';
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Nobody is reading any more: the window has gone, so there is no one to answer.
        if (n <= 0) ::_exit(0);
        // A pipe may take only part of the bytes, so the next round goes on from there.
        written += static_cast<std::size_t>(n);
    }
}

// Goes to standard output like any other record, as {"error":"..."}, so readers tell it by its
// key.
void error(const std::string& sentence) { line({{"error", sentence}}); }

}  // namespace output
