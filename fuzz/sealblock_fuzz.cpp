#include "base/crypto.h"
#include "expect.h"
#include "formats/sealblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The input as a file, in memory, the way a check reads a large one.
int fileOf(std::string_view bytes) {
    static const int fd = memfd_create("sealblock", MFD_CLOEXEC);
    expect(fd >= 0 && ftruncate(fd, 0) == 0, "a memory file can be made");
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        expect(n > 0, "the memory file takes the input");
        written += static_cast<std::size_t>(n);
    }
    return fd;
}

// A small file is read whole and searched in memory; a large one is read where needed. Both
// must find the same.
sealblock::Found locate(std::string_view bytes) {
    sealblock::Found fromFile = sealblock::locate(fileOf(bytes), bytes.size());
    const sealblock::Found inMemory = sealblock::locate(bytes);
    expect(inMemory.kind == fromFile.kind && inMemory.version == fromFile.version &&
               inMemory.start == fromFile.start && inMemory.end == fromFile.end &&
               inMemory.seal.text == fromFile.seal.text && inMemory.seal.signature == fromFile.seal.signature &&
               inMemory.tail == fromFile.tail && inMemory.problem == fromFile.problem,
           "a file searched in memory gives what it gives read from the disc");
    return fromFile;
}

// Whatever the file, what is found fits inside it, and a seal found whole is exactly the block
// the engine would write for it.
void readAnyFile(std::string_view bytes) {
    using Kind = sealblock::Found::Kind;
    const sealblock::Found found = locate(bytes);
    if (found.kind == Kind::broken) expect(!found.problem.empty(), "a broken seal says what is wrong");
    if (found.kind != Kind::whole && found.kind != Kind::added) return;
    expect(found.start < found.end && found.end <= bytes.size(), "a seal lies inside the file");
    expect((found.kind == Kind::whole) == (found.end == bytes.size()), "only a whole seal ends the file");
    expect(sealblock::make(found.seal, found.tail, found.version) == bytes.substr(found.start, found.end - found.start),
           "a seal found reads back as the block it was found in");
}

// Whatever the original, the seal the engine adds to it is found again, and where it begins.
void sealAnyOriginal(std::string_view original) {
    Signed seal;
    seal.text = R"({"name":"a.pdf","v":1})";
    seal.signature.fill(0x5a);
    const std::string tail = sealblock::pdfTail(original.substr(original.size() - std::min<std::size_t>(original.size(), 1024)));
    const std::string sealed = std::string(original) + sealblock::make(seal, tail);
    const sealblock::Found found = locate(sealed);
    expect(found.kind == sealblock::Found::Kind::whole, "a sealed copy has a whole seal");
    expect(found.start == original.size(), "the original ends where the seal begins");
    expect(found.seal.text == seal.text && found.seal.signature == seal.signature, "the seal reads back");
    expect(found.tail == tail, "the tail reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (crypto::start(), true);
    (void)started;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAnyFile(bytes);
    sealAnyOriginal(bytes);
    return 0;
}
