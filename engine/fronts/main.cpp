/*
 * Picks one of three fronts by the first word of the command line and hands it the words that
 * follow; what the front returns becomes the exit status.
 */
#include "base/signals.h"
#include "fronts/admin/admin.h"
#include "fronts/watch/watch.h"
#include "fronts/window/window.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    signals::install();
    std::vector<std::string> words(argv + 1, argv + argc);
    const std::string first = words.empty() ? "" : words[0];
    // For "admin requests --share /srv", first is admin and rest holds the other three words. With
    // no words the offset stays 0, as begin() + 1 would step past the end of an empty vector.
    const std::vector<std::string> rest(words.begin() + (words.empty() ? 0 : 1), words.end());
    if (first == "window") return window::run(rest);
    if (first == "admin") return admin::run(rest);
    if (first == "watch") return watch::run(rest);
    std::cerr << "Usage: corvellseal window <command> ...   (what the Tolvane window runs)\n"
                 "       corvellseal watch                  (seals and checks what arrives in the Tolvane folders)\n"
                 "       corvellseal admin new-company --name <company> --share <folder>\n"
                 "       corvellseal admin setup-line --share <folder> --department <name>\n"
                 "                                    [--downloads] [--autostart] [--check-only]\n"
                 "       corvellseal admin requests --share <folder>\n"
                 "       corvellseal admin approve --share <folder> --key <key>\n"
                 "       corvellseal admin withdraw --share <folder> --key <key>\n";
    // Differs from the 1 that admin::run returns when a command fails.
    return 2;
}
