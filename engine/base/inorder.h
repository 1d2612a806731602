#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Works through `count` items on several threads and hands each result on in order, as soon as
// it and every one before it are done; at most a few dozen results wait at any time. Results are
// finished texts, so that the handing thread only passes them on.
void inOrder(std::size_t count, const std::function<std::string(std::size_t)>& work,
             const std::function<void(const std::string&)>& hand);
