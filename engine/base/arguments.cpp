/*
 * Sorts a command's words in one pass into options, flags and paths, throwing Refusal at the first
 * word it cannot place. The two lookups then read the stored options, one giving null for an
 * absent name, the other a refusal.
 */
#include "base/arguments.h"

#include "base/refusal.h"

Arguments Arguments::read(const std::vector<std::string>& words, const std::set<std::string>& valued,
                          const std::set<std::string>& bare) {
    Arguments read;
    // There must be at least one word: the first is taken without a check.
    read.command = words[0];
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            read.paths.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            return read;
        }
        if (word.rfind("--", 0) != 0) throw Refusal("The engine does not know what to do with \u201c" + word + "\u201d.");
        const std::string name = word.substr(2);
        if (bare.count(name) != 0) {
            read.flags.insert(name);
        } else if (valued.count(name) != 0) {
            if (i + 1 >= words.size()) throw Refusal("The option " + word + " needs a value.");
            // The next word becomes the value even if it starts with dashes, and a repeated option
            // keeps its last value.
            read.options[name] = words[++i];
        } else {
            throw Refusal("The engine does not know the option " + word + ".");
        }
    }
    return read;
}

const std::string* Arguments::option(const std::string& name) const {
    auto found = options.find(name);
    return found == options.end() ? nullptr : &found->second;
}

const std::string& Arguments::required(const std::string& name, const std::string& missing) const {
    const std::string* value = option(name);
    if (value == nullptr) throw Refusal(missing);
    return *value;
}
