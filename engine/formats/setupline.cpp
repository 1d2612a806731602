/*
 * Turns a department's setup choices into one line of text that can be pasted, and back again. The
 * line is a prefix with a version number, a dot, the choices as JSON in base64url, another dot and
 * a short checksum of all that precedes the last dot. Reading goes from the outside in: shape,
 * version, checksum, then the JSON and its fields, so that each refusal can name the likeliest
 * cause. A SetupLine is returned only once every check has passed.
 */
#include "formats/setupline.h"

#include "base/refusal.h"

#include <nlohmann/json.hpp>

namespace {

constexpr std::string_view prefix = "tolvane";
constexpr int version = 1;
constexpr std::size_t checksumLength = 8;  // six bytes in base64url

std::string checksumOf(std::string_view head) {
    crypto::Hash full = crypto::hash(head);
    // Six bytes fill base64url groups of three exactly, giving eight characters; this count and
    // checksumLength must change together.
    return crypto::base64url(std::string_view(reinterpret_cast<const char*>(full.data()), 6));
}

[[noreturn]] void incomplete() {
    throw Refusal("This setup line is not complete. Copy the whole line again, from its first letter to its last.");
}

}  // namespace

std::string SetupLine::text() const {
    nlohmann::json plan = {{"v", version},         {"share", share},         {"department", department},
                           {"authority", crypto::base64(authority)}, {"downloads", downloads},
                           {"autostart", autostart}, {"seal", seal}};
    std::string head = std::string(prefix) + std::to_string(version) + "." + crypto::base64url(plan.dump());
    return head + "." + checksumOf(head);
}

SetupLine SetupLine::read(std::string_view pasted) {
    std::string line;
    for (char c : pasted) {
        // Whitespace is dropped everywhere, not just at the ends, so a line that was wrapped on
        // its way is joined again.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') line += c;
    }
    if (line.empty()) throw Refusal("Paste the setup line that your IT department sent you.");
    const auto notALine = [] {
        return Refusal("This is not a Tolvane setup line. Paste the whole line that your IT department sent you.");
    };

    std::string start = line.substr(0, prefix.size());
    for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (start != prefix) {
        // A paste that stops inside the prefix, such as "tolv", counts as cut short rather than
        // foreign.
        if (line.size() < prefix.size() && std::string(prefix).rfind(start, 0) == 0) incomplete();
        throw notALine();
    }
    std::size_t firstDot = line.find('.');
    std::string number = line.substr(prefix.size(), firstDot == std::string::npos ? std::string::npos
                                                                                 : firstDot - prefix.size());
    bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
    if (firstDot == std::string::npos) {
        // With no dot, "tolvane" or "tolvane1" may be the start of a real line, but "tolvanes"
        // cannot be.
        if (number.empty() || digits) incomplete();
        throw notALine();
    }
    if (!digits) throw notALine();
    if (number != std::to_string(version)) {
        // With version 1, "2" and "10" count as newer, while "0" is no setup line. Comparing one
        // character works only while version is a single digit.
        if (number.size() > 1 || number[0] > '0' + version) {
            throw Refusal("This setup line was made for a newer version of Tolvane. Update Tolvane, then paste it again.");
        }
        throw notALine();
    }
    std::size_t lastDot = line.rfind('.');
    // Base64url has no dots, so a lone dot means that the checksum is missing.
    if (lastDot == firstDot) incomplete();
    std::string head = line.substr(0, lastDot);
    std::string checksum = line.substr(lastDot + 1);
    if (checksum.size() < checksumLength) incomplete();
    if (checksum != checksumOf(head)) {
        throw Refusal("This setup line has a typing mistake in it. Copy and paste it rather than typing it, or ask "
                      "your IT department to send it again.");
    }

    const auto unreadable = [] {
        return Refusal("This setup line cannot be read. Ask your IT department to make a new one.");
    };
    auto bytes = crypto::fromBase64url(head.substr(firstDot + 1));
    if (!bytes) throw unreadable();
    // Without exceptions, bad JSON gives a discarded value, which the is_object test below refuses
    // before any key is looked up.
    const nlohmann::json plan = nlohmann::json::parse(*bytes, nullptr, false);
    const auto has = [&](const char* key, auto test) { return plan.contains(key) && (plan[key].*test)(); };
    if (!plan.is_object() || !has("share", &nlohmann::json::is_string) ||
        !has("department", &nlohmann::json::is_string) || !has("authority", &nlohmann::json::is_string) ||
        !has("downloads", &nlohmann::json::is_boolean) || !has("autostart", &nlohmann::json::is_boolean) ||
        (plan.contains("seal") && !plan["seal"].is_boolean())) {
        throw unreadable();
    }
    auto authority = crypto::fixed<32>(crypto::fromBase64(plan["authority"].get<std::string>()));
    std::string share = plan["share"];
    if (!authority || share.empty() || share.front() != '/') throw unreadable();

    SetupLine read;
    read.share = share;
    read.department = plan["department"];
    read.authority = *authority;
    read.downloads = plan["downloads"];
    read.autostart = plan["autostart"];
    // A line without "seal" is still accepted, and means true.
    read.seal = !plan.contains("seal") || plan["seal"].get<bool>();
    return read;
}
