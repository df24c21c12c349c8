#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "intake/ocr.h"
#include "intake/raster.h"
#include "pdf/page_text.h"

// A file a client sent, read page by page: the words of its text layer
// where it has one worth reading, else the words OCR reads from its
// picture.
namespace pellinor {

// What a file is, from its first bytes (never from its name).
enum class ReceivedKind { pdf, image, other };
ReceivedKind received_kind(const std::string& first_bytes);

// A page as read: its size and words in points from its top-left corner;
// a page read by OCR has them as it stands upright.
struct ReceivedPage {
    double width = 0;
    double height = 0;
    std::vector<Word> words;
    bool ocr = false;       // read from its picture
    float confidence = 0;   // OCR's mean word confidence (0 to 100); 100 for a text layer
    PictureTurn turn;       // how OCR stood its picture upright
    double points_per_pixel = 1;  // of that picture

    // Where a box of its words stands on the page as it shows.
    BBox shown(const BBox& box) const;
};

// Whether a page's text layer is worth reading: enough letters, mostly in
// words (not a scanner's stray marks, nor glyphs without their letters).
bool usable_text(const std::vector<Word>& words);

// Reads every page of the file at `path` (`shown` names it in messages):
// a PDF's text layer where usable_text says so, OCR of the page drawn at
// 300 dpi otherwise; an image file's pages (a TIFF may hold several) by
// OCR. Throws UserError with the reason when the file cannot be read:
// damaged, needing a password, empty, of no kind read here, or when OCR
// is needed but not installed.
std::vector<ReceivedPage> read_received_file(const std::filesystem::path& path, const std::string& shown);

// A page of the file as a picture at `scale` pixels a point (the window's
// view and the binders): a PDF page drawn, an image page as it is. Empty
// when it cannot be had.
Raster received_page_picture(const std::filesystem::path& path, int page, double scale);

}  // namespace pellinor
