#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "intake/raster.h"
#include "pdf/page_text.h"
#include "support/user_error.h"

// Reading the words of a page that has no text, from its picture. Every
// call into the OCR engine is in ocr.cpp.
namespace pellinor {

// The OCR engine or its trained data cannot be had; the message says what
// to install.
class OcrUnavailable : public UserError {
  public:
    using UserError::UserError;
};

// A word read from a picture, its box in the picture's pixels.
struct OcrWord {
    std::string text;
    BBox box;
    float confidence = 0;  // 0 to 100
};

// How a page picture was stood upright for reading: straightened by
// `skew` degrees, then turned `quarter_turns` clockwise.
struct PictureTurn {
    double skew = 0;
    int quarter_turns = 0;
    double width = 0;  // the straightened picture's size in pixels, before the turn
    double height = 0;

    // A box of the upright picture where it stands in the picture as given.
    BBox in_picture(const BBox& upright) const;
};

// What OCR made of a page: its words in reading order, their boxes in the
// upright picture (lines run across, as on a page).
struct OcrPage {
    std::vector<OcrWord> words;
    float confidence = 0;  // the words' mean, 0 to 100
    PictureTurn turn;
};

// The folder of the trained data: TESSDATA_PREFIX when it holds
// eng.traineddata, else the installation's "tessdata", else the system's
// (Debian's tesseract-ocr-eng). Empty when none holds it.
std::filesystem::path trained_data_folder();

// One OCR engine: loading its model costs a second, so engines are kept
// and lent (OcrLease); an engine is used by one thread at a time.
class OcrEngine {
  public:
    // Throws OcrUnavailable when the trained data cannot be found or loaded.
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // The words of a page picture (grey or colour; `dpi` its resolution for
    // the engine): the page straightened first when its lines stand skewed,
    // and turned upright when it reads poorly as it stands and the engine
    // finds it turned; the boxes in the upright picture (turn.in_picture
    // gives them in the picture as passed).
    OcrPage read(const Raster& page, double dpi);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An engine lent to the calling thread for a while: an idle one, or a new
// one when all are in use; it goes back when the lease ends. The engines
// last for the life of the program (no thread's exit ends one). Throws as
// OcrEngine() does.
class OcrLease {
  public:
    OcrLease();
    ~OcrLease();
    OcrLease(const OcrLease&) = delete;
    OcrLease& operator=(const OcrLease&) = delete;

    OcrEngine* operator->() const { return engine_.get(); }

  private:
    std::unique_ptr<OcrEngine> engine_;
};

}  // namespace pellinor
