#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/base.h"

namespace reader {

// The first bytes of the input, exactly as many as the command line asked for.
class Bytes final {
public:
    Bytes(std::unique_ptr<std::uint8_t[]> data, std::size_t size)
        : data_(std::move(data)), size_(size) {}

    Content content() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_;
};

// Reads exactly count bytes from the start of fd, and never a byte beyond them. Nothing when the
// read fails, when the input ends first, or when there is no memory for count bytes.
std::optional<Bytes> readContent(int fd, std::int64_t count);

}  // namespace reader
