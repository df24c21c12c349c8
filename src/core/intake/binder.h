#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "intake/raster.h"

// Binders: one PDF per client of what the client sent, a bookmark per
// document, made from the received files without changing them.
namespace pellinor {

// A document of a binder: pages of a received file (from 0, both ends in)
// and the title of its bookmark.
struct BinderPart {
    std::filesystem::path file;
    int first_page = 0;
    int last_page = 0;
    std::string title;
};

// Writes the binder `path` whole or not at all: the parts' pages in their
// order (a PDF's pages copied as they are, an image file's pages each a
// page of its size at its resolution, a JPEG put in without decoding it),
// one bookmark per part, opening with the bookmarks shown. Throws
// UserError naming a received file that cannot be read, WriteError when
// the binder cannot be written.
void write_binder(const std::vector<BinderPart>& parts, const std::filesystem::path& path);

// A page of a PDF made of a picture: JPEG bytes put in as they are, or a
// raster; its size in points.
struct PictureSheet {
    std::string jpeg;  // used when not empty
    Raster raster;     // else this
    double width = 612;
    double height = 792;
};

// The bytes of a PDF whose pages are the pictures given (scans).
std::string picture_pdf(const std::vector<PictureSheet>& sheets);

}  // namespace pellinor
