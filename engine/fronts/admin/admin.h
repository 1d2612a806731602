#pragma once

#include <string>
#include <vector>

// The commands of a company's IT side, for people at a terminal: make a company with its share
// folder, print a setup line, list the Macs waiting to join, approve one, withdraw an approval.
namespace admin {

int run(const std::vector<std::string>& words);

}  // namespace admin
