#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>

// Works through `count` items on several threads and hands each result on in order, as soon as
// it and every one before it are done; at most a few dozen results wait at any time.
void inOrder(std::size_t count, const std::function<nlohmann::json(std::size_t)>& work,
             const std::function<void(const nlohmann::json&)>& hand);
