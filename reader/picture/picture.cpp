#include "picture/picture.h"

#include <optional>

#include "picture/canvas.h"
#include "picture/format.h"
#include "picture/header.h"
#include "picture/jpegpicture.h"
#include "picture/pngpicture.h"
#include "picture/tiffpicture.h"
#include "picture/vipspicture.h"

// Each way of reading forbids opening files (openNoMore) as soon as it knows whether it needs
// libvips, which is opened only then, and before the picture's data is decoded.
void reader::picture(Content content) {
    using namespace pixels;
    startPicture();
    const Format format = formatOf(content);
    std::optional<Canvas> canvas;
    if (format == Format::jpeg) canvas = jpegPicture(content);
    if (format == Format::png) {
        openNoMore();
        canvas.emplace(pngPicture(content));
    }
    if (format == Format::tiff) canvas = tiffPicture(content);
    if (!canvas) canvas.emplace(vipsPicture(content, format));
    writeResult(canvas->bytes());
}
