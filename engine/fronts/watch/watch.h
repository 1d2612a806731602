#pragma once

#include <string>
#include <vector>

// `corvellseal watch`: seals what is put in the seal folder and checks what arrives in the check
// folder (and sealed files arriving in the download folder, when the setup says so), telling the
// user through desktop notifications. One runs per user; a second one ends at once.
namespace watch {

int run(const std::vector<std::string>& words);

}  // namespace watch
