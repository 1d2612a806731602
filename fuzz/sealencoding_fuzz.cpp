#include "base/crypto.h"
#include "expect.h"
#include "formats/sealblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// What no seal may hold for a lenient PDF or picture parser to find.
constexpr std::string_view syntax[] = {"obj", "stream", "trailer", "xref", "<<", ">>", "%%EOF", "(", "[", "/",
                                       " ",   "IEND",   "IDAT",    "\xff", ";",  "!",  "R"};

int fileOf(std::string_view bytes) {
    static const int fd = memfd_create("sealencoding", MFD_CLOEXEC);
    expect(fd >= 0 && ftruncate(fd, 0) == 0, "a memory file can be made");
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        expect(n > 0, "the memory file takes the input");
        written += static_cast<std::size_t>(n);
    }
    return fd;
}

}  // namespace

// Whatever the seal's text (a title, the words of a page, a name), the block that carries it
// holds none of the syntax above, and reads back as exactly that text after a PDF of that text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Signed seal;
    seal.text = std::string(input);
    seal.signature.fill(static_cast<unsigned char>(size));
    const std::string block = sealblock::make(seal, "");
    const std::size_t textAt = block.find('\n', 1) + 1;
    const std::size_t closingAt = block.rfind("\n%TOLVANE-SEAL-END ");
    const std::string_view carried = std::string_view(block).substr(textAt, closingAt - textAt);
    for (std::string_view token : syntax) expect(carried.find(token) == std::string_view::npos, "no syntax is carried");

    const std::string original = "%PDF-1.4\n" + std::string(input) + "\n%%EOF\n";
    const std::string sealed = original + block;
    const sealblock::Found found = sealblock::locate(fileOf(sealed), sealed.size());
    expect(found.kind == sealblock::Found::Kind::whole && found.version == sealblock::format, "the seal is found");
    expect(found.start == original.size(), "where the original ends");
    expect(found.seal.text == seal.text && found.seal.signature == seal.signature, "the seal reads back");

    // Any text decodes as hexadecimal only when it is exactly what the encoding writes.
    if (auto decoded = crypto::fromHex(input)) expect(crypto::hex(*decoded) == input, "hexadecimal reads back");
    return 0;
}
