#include "picture.h"

#include <optional>

#include "canvas.h"
#include "format.h"
#include "jpegpicture.h"
#include "pngpicture.h"
#include "tiffpicture.h"
#include "vipspicture.h"

void reader::picture(Content content) {
    using namespace pixels;
    const Format format = formatOf(content);
    std::optional<Canvas> canvas;
    if (format == Format::jpeg) canvas = jpegPicture(content);
    if (format == Format::png) canvas.emplace(pngPicture(content));
    if (format == Format::tiff) canvas = tiffPicture(content);
    if (!canvas) canvas.emplace(vipsPicture(content, format));
    writeResult(canvas->bytes());
}
