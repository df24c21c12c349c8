/*
 * Turns a received PDF or image into pages of words with boxes in points, and draws single pages
 * as pictures. The file's bytes, not its name, decide the route. PDF pages keep their own text
 * where usable_text accepts it and are otherwise rendered and read by OCR; image pages go straight
 * to OCR. OCR boxes lie in the upright picture, so each such page keeps its turn and scale for
 * shown to lead them back.
 */
#include "intake/received_file.h"

#include <algorithm>
#include <cmath>

#include "intake/ocr.h"
#include "pdf/pdf_text_document.h"
#include "pdf/qpdf_memory.h"
#include "support/text.h"
#include "support/user_error.h"

namespace pellinor {

namespace {

// Pages are drawn for OCR at 300 dpi; a larger photo is brought down to
// about that (a Letter page's long side at 300 dpi).
constexpr double ocr_dpi = 300;
constexpr int longest_side = 3300;

// The words OCR reads from a picture, in points (`points_per_pixel`).
ReceivedPage page_from_picture(const Raster& picture, double points_per_pixel) {
    const double dpi = 72.0 / points_per_pixel;
    // The lease is a temporary that ends with this statement, so the engine goes back before the
    // page is built.
    const OcrPage read = OcrLease()->read(picture, dpi);
    ReceivedPage page;
    page.width = picture.width * points_per_pixel;
    page.height = picture.height * points_per_pixel;
    page.ocr = true;
    page.confidence = read.confidence;
    page.turn = read.turn;
    page.points_per_pixel = points_per_pixel;
    for (const OcrWord& w : read.words) {
        page.words.push_back(Word{w.text, w.box.x0 * points_per_pixel, w.box.x1 * points_per_pixel,
                                  w.box.top * points_per_pixel, w.box.bottom * points_per_pixel});
    }
    return page;
}

// An image page brought to at most `longest_side` pixels, its points kept.
Raster for_ocr(const Raster& picture, double& points_per_pixel) {
    points_per_pixel = picture.points_per_pixel();
    const int longest = std::max(picture.width, picture.height);
    if (longest <= longest_side) {
        return picture;
    }
    const double factor = static_cast<double>(longest_side) / longest;
    // Fewer pixels cover the same page, so each covers more: 6600 pixels at 0.1 points become 3300
    // at 0.2, 660 points both times.
    points_per_pixel /= factor;
    return scaled(picture, factor);
}

std::vector<ReceivedPage> read_pdf(const std::filesystem::path& path) {
    PdfTextDocument pdf(path);
    std::vector<ReceivedPage> pages;
    for (int i = 0; i < pdf.page_count(); ++i) {
        PageText text = pdf.page(i);
        if (usable_text(text.words)) {
            pages.push_back({text.width, text.height, std::move(text.words), false, 100});
            continue;
        }
        const double scale = ocr_dpi / 72.0;
        PdfTextDocument::Image drawn = pdf.render(i, scale);
        // A page that cannot be drawn still gets an entry, without words and at confidence 0, so
        // that positions in the result stay the file's page numbers.
        if (drawn.width == 0) {
            pages.push_back({text.width, text.height, {}, false, 0});
            continue;
        }
        Raster picture{drawn.width, drawn.height, 3, std::move(drawn.rgb), ocr_dpi};
        ReceivedPage page = page_from_picture(picture, 1.0 / scale);
        // The drawn picture has whole pixels, so its size in points may be slightly off; the PDF's
        // own size replaces it.
        page.width = text.width;
        page.height = text.height;
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<ReceivedPage> read_image(const std::string& bytes, const std::string& shown) {
    std::vector<ReceivedPage> pages;
    for (const Raster& picture : decode_image(bytes, shown)) {
        double points_per_pixel = 1;
        const Raster fitted = for_ocr(picture, points_per_pixel);
        pages.push_back(page_from_picture(fitted, points_per_pixel));
    }
    return pages;
}

}  // namespace

BBox ReceivedPage::shown(const BBox& box) const {
    if (!ocr) {
        return box;
    }
    // The turn is kept in pixels, so the box goes from points to pixels and back: at 0.24 points a
    // pixel, 24 points is pixel 100.
    const double p = points_per_pixel;
    const BBox in = turn.in_picture({box.x0 / p, box.top / p, box.x1 / p, box.bottom / p});
    return {in.x0 * p, in.top * p, in.x1 * p, in.bottom * p};
}

ReceivedKind received_kind(const std::string& first_bytes) {
    // A PDF may have a few bytes before its header.
    if (first_bytes.substr(0, 1024).find("%PDF-") != std::string::npos) {
        return ReceivedKind::pdf;
    }
    return image_format(first_bytes) != ImageFormat::none ? ReceivedKind::image : ReceivedKind::other;
}

// Tells readable text from a layer of stray or garbled characters; a PDF page that fails goes to
// OCR. It takes 20 letters or digits, three words with at least three of them and a vowel, and a
// share of 60 percent: of 100 characters 60 pass, 59 do not. A page without words fails too.
bool usable_text(const std::vector<Word>& words) {
    std::size_t letters = 0;
    std::size_t characters = 0;
    std::size_t real_words = 0;
    for (const Word& w : words) {
        std::size_t word_letters = 0;
        bool vowel = false;
        for (const char32_t c : text::code_points(w.text)) {
            ++characters;
            const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
            const bool digit = c >= U'0' && c <= U'9';
            word_letters += letter || digit ? 1 : 0;
            // Characters beyond ASCII become 0, which is not in the list, so the cast cannot turn
            // one into a vowel by chance.
            vowel = vowel || std::string_view("aeiouyAEIOUY").find(static_cast<char>(c < 0x80 ? c : 0)) !=
                                 std::string_view::npos;
        }
        letters += word_letters;
        real_words += word_letters >= 3 && vowel ? 1 : 0;
    }
    return letters >= 20 && real_words >= 3 && letters * 10 >= characters * 6;
}

std::vector<ReceivedPage> read_received_file(const std::filesystem::path& path, const std::string& shown) {
    const std::string bytes = pdf_file_bytes(path);
    if (bytes.empty()) {
        throw UserError(shown + " is empty");
    }
    std::vector<ReceivedPage> pages;
    switch (received_kind(bytes)) {
        case ReceivedKind::pdf:
            pages = read_pdf(path);
            break;
        case ReceivedKind::image:
            pages = read_image(bytes, shown);
            break;
        case ReceivedKind::other:
            throw UserError(shown + " is neither a PDF nor an image (JPEG, PNG, TIFF)");
    }
    return pages;
}

// Draws at `scale` pixels a point, so a box from ReceivedPage::shown times `scale` falls on this
// picture. A page out of range or a standard exception gives an empty raster.
Raster received_page_picture(const std::filesystem::path& path, int page, double scale) {
    try {
        const std::string bytes = pdf_file_bytes(path);
        if (received_kind(bytes) == ReceivedKind::pdf) {
            PdfTextDocument pdf(path);
            if (page < 0 || page >= pdf.page_count()) {
                return {};
            }
            PdfTextDocument::Image drawn = pdf.render(page, scale);
            return Raster{drawn.width, drawn.height, 3, std::move(drawn.rgb), scale * 72};
        }
        std::vector<Raster> pictures = decode_image(bytes, "");
        if (page < 0 || static_cast<std::size_t>(page) >= pictures.size()) {
            return {};
        }
        const Raster& picture = pictures[static_cast<std::size_t>(page)];
        // A picture 2550 pixels wide at 0.24 points a pixel and scale 2 gives a factor of 0.48 and
        // 1224 pixels, twice its 612 points. Within one percent of 1 it is returned without
        // resampling.
        const double factor = scale * picture.points_per_pixel();
        return std::abs(factor - 1) < 0.01 ? picture : scaled(picture, factor);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace pellinor
