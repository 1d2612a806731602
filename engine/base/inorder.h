#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

// Works through `count` items on several threads and hands results on in order, as soon as each
// and every one before it are done; at most a few hundred results wait at any time. Results are
// finished texts, so that the handing thread only passes them on: each call hands every result
// that is ready by then, the next one first, so that a burst goes out at once.
void inOrder(std::size_t count, const std::function<std::string(std::size_t)>& work,
             const std::function<void(std::span<const std::string>)>& hand);
