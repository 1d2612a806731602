#include "picture/vips.h"

#include <dlfcn.h>
#include <gmodule.h>

#include <cstdlib>
#include <string>

#include "base/base.h"

namespace reader::pixels {

namespace {

// The loaders of the picture formats; every other loader stays blocked, so that neither a
// document (PDF, SVG) nor one of libvips' own formats is ever read as a picture.
constexpr const char* pictureLoaders[] = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif",
    "VipsForeignLoadWebp", "VipsForeignLoadTiff", "VipsForeignLoadHeif",
};

void quietLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
GLogWriterOutput quietWriter(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }
void quietPrint(const gchar*) {}

template <typename Function>
void bind(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) unreadable();
}

// The calls made only while starting libvips.
struct Start final {
    decltype(&::vips_init) init;
    decltype(&::vips_block_untrusted_set) blockUntrusted;
    decltype(&::vips_operation_block_set) block;
    decltype(&::vips_cache_set_max) cacheSetMax;
    decltype(&::g_log_set_default_handler) setLogHandler;
    decltype(&::g_log_set_writer_func) setLogWriter;
    decltype(&::g_set_print_handler) setPrint;
    decltype(&::g_set_printerr_handler) setPrintErr;
    decltype(&::g_module_open) openModule;
};

void blockAllButPictures(const Start& start) {
    start.blockUntrusted(TRUE);
    start.block("VipsForeignLoad", TRUE);
    for (const char* loader : pictureLoaders) start.block(loader, FALSE);
}

struct Loaded final {
    Vips vips{};
    Start start{};
    bool heif = false;
};

Loaded* loaded = nullptr;

Loaded& load() {
    static Loaded once = [] {
        Loaded result;
        void* library = dlopen("libvips.so.42", RTLD_LAZY | RTLD_LOCAL);
        if (!library) unreadable();
        Start& s = result.start;
        bind(library, s.init, "vips_init");
        bind(library, s.blockUntrusted, "vips_block_untrusted_set");
        bind(library, s.block, "vips_operation_block_set");
        bind(library, s.cacheSetMax, "vips_cache_set_max");
        bind(library, s.setLogHandler, "g_log_set_default_handler");
        bind(library, s.setLogWriter, "g_log_set_writer_func");
        bind(library, s.setPrint, "g_set_print_handler");
        bind(library, s.setPrintErr, "g_set_printerr_handler");
        bind(library, s.openModule, "g_module_open");
        Vips& v = result.vips;
        bind(library, v.findLoadBuffer, "vips_foreign_find_load_buffer");
        bind(library, v.newFromBuffer, "vips_image_new_from_buffer");
        bind(library, v.getTypeof, "vips_image_get_typeof");
        bind(library, v.getInt, "vips_image_get_int");
        bind(library, v.guessInterpretation, "vips_image_guess_interpretation");
        bind(library, v.hasAlpha, "vips_image_hasalpha");
        bind(library, v.iccTransform, "vips_icc_transform");
        bind(library, v.colourspace, "vips_colourspace");
        bind(library, v.extractBand, "vips_extract_band");
        bind(library, v.flatten, "vips_flatten");
        bind(library, v.cast, "vips_cast");
        bind(library, v.arrayDouble, "vips_array_double_newv");
        bind(library, v.areaUnref, "vips_area_unref");
        bind(library, v.concurrencySet, "vips_concurrency_set");
        bind(library, v.sink, "vips_sink");
        bind(library, v.errorBuffer, "vips_error_buffer");
        bind(library, v.errorClear, "vips_error_clear");
        bind(library, v.unref, "g_object_unref");

        // Standard error carries the reader's own sentence and nothing else, and standard
        // output only the result.
        s.setLogWriter(quietWriter, nullptr, nullptr);
        s.setLogHandler(quietLog, nullptr);
        s.setPrint(quietPrint);
        s.setPrintErr(quietPrint);
        // The caller's environment must not change how a picture is read (threads, debugging
        // output, temporary files), so only these two settings of libvips' own are left:
        // - its modules come from $VIPSHOME; pointing it where none can be keeps it from loading
        //   the ImageMagick, poppler, OpenSlide and JPEG XL modules, which read nothing that
        //   counts as a picture here and cost most of its start;
        // - a loader that cannot stream decodes into memory below the disc threshold and into a
        //   temporary file above it; the closure forbids that file, and the size limits already
        //   bound the memory.
        clearenv();
        setenv("VIPSHOME", "/dev/null", 1);
        setenv("VIPS_DISC_THRESHOLD", "1000000g", 1);
        if (s.init("corvellseal-reader") != 0) unreadable();
        s.cacheSetMax(0);
        // Each thread of libvips keeps its own rows in flight, and a file in tall strips keeps
        // several whole strips besides; four threads are about as fast as one for each core
        // and hold far less.
        v.concurrencySet(4);
        blockAllButPictures(s);
        return result;
    }();
    return once;
}

}  // namespace

const Vips& vips(bool heif) {
    Loaded& state = load();
    loaded = &state;
    if (heif && !state.heif) {
        state.heif = true;
        const std::string module = std::string(READER_VIPS_LIBDIR) + "/vips-modules-" +
                                   std::to_string(VIPS_MAJOR_VERSION) + "." + std::to_string(VIPS_MINOR_VERSION) +
                                   "/vips-heif.so";
        // Without the module HEIF is simply a format this machine does not read.
        if (state.start.openModule(module.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL)))
            blockAllButPictures(state.start);
    }
    return state.vips;
}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        if (image_) loaded->vips.unref(image_);
        image_ = other.image_;
        other.image_ = nullptr;
    }
    return *this;
}

Image::~Image() {
    if (image_) loaded->vips.unref(image_);
}

}  // namespace reader::pixels
