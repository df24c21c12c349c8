#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Writes PDFs for tests, samples and benchmarks: pages of any size and
// rotation with text at exact positions, and AcroForm fields. The same
// input always gives the same bytes.
namespace pellinor::builder {

// The fonts the builder can write. Each stands for a kind of font
// dictionary that producers write, so that the extractor can be tested on
// it; none is embedded.
enum class Font {
    helvetica,  // standard Type1 font, no FontDescriptor
    times,
    courier,
    arial_truetype,        // "ArialMT": TrueType with /Widths and a FontDescriptor, /Descent -325
    helvetica_truetype,    // "Helvetica" as TrueType whose FontDescriptor says /Descent -300
    zero_descent,          // "QVNAAA+Calibri": FontDescriptor with /Descent 0
    positive_descent,      // "QVNAAB+Verdana": FontDescriptor with /Descent 250 (sign flipped)
    tahoma_type0,          // Type0, Identity-H, descendant CIDFontType2 with /Descent -419, ToUnicode
    ligature_names,        // Helvetica with /Differences naming /ff /fi /fl /ffi /ffl, no ToUnicode
    ligature_code_points,  // the same with a ToUnicode map to U+FB00 ... U+FB04
    ligature_letters,      // the same with a ToUnicode map to "ff", "fi", "fl", "ffi", "ffl"
    // The other names of standard fonts, as TrueType with a FontDescriptor
    // whose /Descent the standard metrics override:
    arial_name,            // "Arial", /Descent -325 (Helvetica's metrics)
    courier_new_name,      // "CourierNew,Bold", /Descent -300 (Courier's)
    times_new_roman_name,  // "TimesNewRoman,Italic", /Descent -300 (Times')
};

// A run of text placed so that the extractor reports its box with this
// left edge and top, in points from the displayed page's top-left corner
// (rotation applied). It stands upright in the displayed page unless
// turned: 90 turns it a quarter clockwise (reading downwards), 270 a
// quarter anticlockwise (reading upwards).
struct TextItem {
    // UTF-8; characters outside Windows-1252 print as "?" (outside ASCII in
    // `tahoma_type0`); the ligature fonts print U+FB00 ... U+FB04 with their
    // ligature glyphs.
    std::string text = {};
    double x0 = 0;
    double top = 0;
    double size = 10;
    Font font = Font::helvetica;
    int turn = 0;
};

struct PageSpec {
    double width = 612;  // MediaBox, before rotation
    double height = 792;
    int rotation = 0;  // /Rotate: 0, 90, 180 or 270
    std::vector<TextItem> texts = {};
    double x0 = 0;  // the MediaBox's lower left corner: a moved origin changes no position on the page
    double y0 = 0;
};

// A text field. `name` is fully qualified: "a.b.c" makes the parents "a"
// and "a.b" (shared between fields) and the terminal field "c". The
// terminal field carries a widget on page `page` with an appearance that
// shows its value, so a viewer shows it and an extractor that reads
// annotations would see it.
struct FieldSpec {
    std::string name = {};
    std::optional<std::string> value = std::nullopt;  // /V, as a PDF text string (UTF-16 where needed)
    std::optional<std::string> default_value = std::nullopt;  // /DV
    std::optional<std::string> raw_value =
        std::nullopt;  // /V as PDF syntax ("42", "/Yes", "[(a) (b)]"), instead of `value`
    int page = 0;
    double x0 = 300;  // widget box, displayed frame of an unrotated page
    double top = 100;
    double width = 200;
    double height = 14;
};

struct DocumentSpec {
    std::vector<PageSpec> pages = {};
    std::vector<FieldSpec> fields = {};
    bool compress = true;
    // Encrypts the document (AES-256) so that it opens only with this
    // password; its bytes then differ from run to run.
    std::optional<std::string> user_password = std::nullopt;
};

// The PDF's bytes. Throws std::runtime_error on a spec it cannot write
// (a field page out of range).
std::string pdf_bytes(const DocumentSpec& spec);

// Writes pdf_bytes(spec) to `path`.
void write_pdf(const DocumentSpec& spec, const std::filesystem::path& path);

// The advance width of `text` in points, as the font's widths give it.
double text_width(const std::string& text, double size, Font font = Font::helvetica);

// The font's descent as a fraction of the size (at or below zero), as the
// usual extractors place the bottom of a glyph box: the standard metrics
// for a standard font name, else the FontDescriptor's /Descent / 1000.
double font_descent(Font font);

}  // namespace pellinor::builder
