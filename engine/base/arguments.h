#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// A command line of the form: command, options ("--name value" or a bare "--flag"), and, after
// "--", paths taken exactly as given.
struct Arguments {
    std::string command;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
    std::vector<std::string> paths;

    // `words` starts with the command, which the caller has already chosen by. `valued` and
    // `bare` are the options the command knows; anything else is refused.
    static Arguments read(const std::vector<std::string>& words, const std::set<std::string>& valued,
                          const std::set<std::string>& bare = {});

    const std::string* option(const std::string& name) const;
    // The option's value, refusing with `missing` when it was not given.
    const std::string& required(const std::string& name, const std::string& missing) const;
};
