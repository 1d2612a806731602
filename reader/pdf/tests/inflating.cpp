/*
 * Makes zlib data for the tests through deflate. One way compresses the input as it stands; the
 * other compresses a piece twice, repeats the second result for the remaining copies and writes
 * the closing checksum itself, so the work of compression does not grow with the number of copies.
 * Both send their bytes through one loop that drains the compressor.
 */
#include "inflating.h"

#include <zlib.h>

#include <stdexcept>

namespace reader::testing {

namespace {

// Feeds the bytes to the compressor with the given flush and returns what it gave out.
std::string feed(z_stream& stream, std::string_view bytes, int flush) {
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    unsigned char buffer[1 << 16];
    // A full buffer may mean that deflate has more to give, so the loop goes on until some room is
    // left.
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        if (deflate(&stream, flush) == Z_STREAM_ERROR) {
            throw std::runtime_error("deflate failed");
        }
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

}  // namespace

std::string inflating(std::string_view piece, std::size_t times) {
    if (times < 2) {
        throw std::invalid_argument("inflating needs two pieces or more");
    }
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("no deflate");
    }
    // A full flush forgets what came before, so every piece after the first compresses to the
    // same bytes, which are then simply repeated.
    const std::string first = feed(stream, piece, Z_FULL_FLUSH);
    const std::string again = feed(stream, piece, Z_FULL_FLUSH);
    // With no input left, finishing gives only the closing block and the four-byte Adler-32 of the
    // two pieces fed.
    std::string end = feed(stream, {}, Z_FINISH);
    deflateEnd(&stream);

    const auto pieceSum = adler32(1, reinterpret_cast<const Bytef*>(piece.data()),
                                  static_cast<uInt>(piece.size()));
    uLong sum = pieceSum;
    for (std::size_t i = 1; i < times; ++i) {
        sum = adler32_combine(sum, pieceSum, static_cast<z_off_t>(piece.size()));
    }
    // That checksum covers two pieces, so it is cut off and the sum for all the copies takes its
    // place, highest byte first as zlib stores it. For times = 3 the loop above combines twice,
    // giving the sum of three pieces.
    end.resize(end.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        end += static_cast<char>((sum >> shift) & 0xff);
    }
    std::string data = first;
    data.reserve(first.size() + again.size() * (times - 1) + end.size());
    for (std::size_t i = 1; i < times; ++i) {
        data += again;
    }
    return data + end;
}

std::string deflated(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("no deflate");
    }
    std::string data = feed(stream, bytes, Z_FINISH);
    deflateEnd(&stream);
    return data;
}

}  // namespace reader::testing
