#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "pdf/page_text.h"
#include "support/user_error.h"

namespace pellinor {

// A PDF that cannot be read; the message names the file and the reason
// ("... is not a PDF file", "... needs a password to open", "... is
// damaged: it has no pages").
class PdfError : public UserError {
  public:
    using UserError::UserError;
};

// An open PDF document for reading the text of its pages with positions.
// Each object owns its document; objects on different threads do not
// interfere, but one object is used by one thread at a time: reading a page
// fills the document's page and font caches, unguarded. Annotations (and so
// form-field appearances) are not part of the page text.
class PdfTextDocument {
  public:
    // Opens and holds the file. Throws PdfError when it is not a readable
    // PDF, needs a password, or its page tree has no pages or misses one.
    explicit PdfTextDocument(const std::filesystem::path& path);
    ~PdfTextDocument();
    PdfTextDocument(const PdfTextDocument&) = delete;
    PdfTextDocument& operator=(const PdfTextDocument&) = delete;

    int page_count() const;

    // The text of page `index` (0-based, below page_count()). A page whose
    // content cannot be read gives its size and no words. Fills the
    // document's caches (see above), so it is not const.
    PageText page(int index);
    // How page `index` shows in the frame of its text.
    PageFrame frame(int index);

    // Page `index` drawn as it shows (its MediaBox, rotation applied, form
    // fields' appearances included) at `scale` pixels a point: rows from the
    // top, three bytes (red, green, blue) a pixel. An empty image when the
    // page cannot be drawn.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;
    };
    Image render(int index, double scale);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pellinor
