// The peer of the reader's pdf mode for speed: one process and one thread of MuPDF that loads
// each page once, runs it into a display list, and draws the two grey renderings (the fine one
// on the first twenty pages) and the text from that list, as the reader needs them.
//   one_thread_reference FILE
#include <mupdf/fitz.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

void draw(fz_context* context, fz_display_list* list, fz_rect box, int width, int height) {
    fz_pixmap* bitmap = fz_new_pixmap(context, fz_device_gray(context), width, height, nullptr, 0);
    fz_clear_pixmap_with_value(context, bitmap, 255);
    fz_device* device = fz_new_draw_device(context, fz_identity, bitmap);
    const fz_matrix map = fz_concat(fz_translate(-box.x0, -box.y0),
                                    fz_scale(width / (box.x1 - box.x0), height / (box.y1 - box.y0)));
    fz_run_display_list(context, list, device, map, fz_infinite_rect, nullptr);
    fz_close_device(context, device);
    fz_drop_device(context, device);
    fz_drop_pixmap(context, bitmap);
}

void text(fz_context* context, fz_display_list* list, fz_rect box) {
    fz_stext_page* page = fz_new_stext_page(context, box);
    fz_stext_options options{};
    fz_device* device = fz_new_stext_device(context, page, &options);
    fz_run_display_list(context, list, device, fz_identity, fz_infinite_rect, nullptr);
    fz_close_device(context, device);
    fz_drop_device(context, device);
    fz_buffer* words = fz_new_buffer_from_stext_page(context, page);
    fz_drop_buffer(context, words);
    fz_drop_stext_page(context, page);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: one_thread_reference FILE\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    int status = 0;
    fz_var(status);
    fz_try(context) {
        fz_register_document_handlers(context);
        fz_stream* stream = fz_open_memory(context, bytes.data(), bytes.size());
        fz_document* document = fz_open_document_with_stream(context, "application/pdf", stream);
        const int count = fz_count_pages(context, document);
        for (int i = 0; i < count; ++i) {
            fz_page* page = fz_load_page(context, document, i);
            fz_display_list* list = fz_new_display_list_from_page(context, page);
            const fz_rect box = fz_bound_page(context, page);
            text(context, list, box);
            if (i < 20) {
                draw(context, list, box, 384, 512);
            }
            draw(context, list, box, 96, 128);
            fz_drop_display_list(context, list);
            fz_drop_page(context, page);
        }
        fz_drop_document(context, document);
        fz_drop_stream(context, stream);
    }
    fz_catch(context) { status = 1; }
    fz_drop_context(context);
    return status;
}
