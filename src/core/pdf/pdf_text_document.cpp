// The one file that talks to poppler's core API (not a stable interface:
// keep every poppler include here).
#include "pdf/pdf_text_document.h"

#include <Gfx.h>
#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "Error.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

void ignore_poppler_message(ErrorCategory, Goffset, const char*) {}

void initialise_poppler() {
    static std::once_flag once;
    std::call_once(once, [] {
        globalParams = std::make_unique<GlobalParams>();
        globalParams->setErrQuiet(true);
        setErrorCallback(ignore_poppler_message);
        // The first GfxState creates poppler's shared sRGB colour profile
        // without a lock; made here, before documents are read on several
        // threads, it is only read afterwards.
        const PDFRectangle box(0, 0, 1, 1);
        const GfxState first(72, 72, &box, 0, true);
        (void)first;
    });
}

// A glyph's text as readers expect it: ligature code points (U+FB00 to
// U+FB06) become their letters; everything else is kept as it comes.
void append_glyph_text(std::string& out, const Unicode* u, int length) {
    static constexpr std::array<std::string_view, 7> ligatures{"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
    for (int i = 0; i < length; ++i) {
        if (u[i] >= 0xFB00 && u[i] <= 0xFB06) {
            out += ligatures[u[i] - 0xFB00];
        } else {
            text::append_code_point(out, u[i]);
        }
    }
}

// The descender of the standard 14 fonts, and of the twelve other names
// that stand for them (the PDF Reference, implementation note 62), by
// exact name.
std::optional<double> standard_descent(std::string_view name) {
    static const std::map<std::string_view, double> descents{{"Arial", -0.207},
                                                             {"Arial,Italic", -0.207},
                                                             {"Arial,Bold", -0.207},
                                                             {"Arial,BoldItalic", -0.207},
                                                             {"CourierNew", -0.194},
                                                             {"CourierNew,Italic", -0.194},
                                                             {"CourierNew,Bold", -0.194},
                                                             {"CourierNew,BoldItalic", -0.194},
                                                             {"TimesNewRoman", -0.217},
                                                             {"TimesNewRoman,Italic", -0.217},
                                                             {"TimesNewRoman,Bold", -0.217},
                                                             {"TimesNewRoman,BoldItalic", -0.217},
                                                             {"Helvetica", -0.207},
                                                             {"Helvetica-Bold", -0.207},
                                                             {"Helvetica-Oblique", -0.207},
                                                             {"Helvetica-BoldOblique", -0.207},
                                                             {"Times-Roman", -0.217},
                                                             {"Times-Bold", -0.217},
                                                             {"Times-Italic", -0.217},
                                                             {"Times-BoldItalic", -0.217},
                                                             {"Courier", -0.194},
                                                             {"Courier-Bold", -0.194},
                                                             {"Courier-Oblique", -0.194},
                                                             {"Courier-BoldOblique", -0.194},
                                                             {"Symbol", 0.0},
                                                             {"ZapfDingbats", 0.0}};
    const auto found = descents.find(name);
    return found == descents.end() ? std::nullopt : std::optional<double>(found->second);
}

// The /Descent of a font dictionary's FontDescriptor as a fraction of the
// size, always at or below zero; 0 when the font declares none.
double descriptor_descent(const Object& font) {
    if (!font.isDict()) {
        return 0;
    }
    const Object descriptor = font.dictLookup("FontDescriptor");
    if (!descriptor.isDict()) {
        return 0;
    }
    const Object descent = descriptor.dictLookup("Descent");
    return descent.isNum() ? -std::abs(descent.getNum()) / 1000.0 : 0.0;
}

// The descent the font declares in its own dictionary, where poppler keeps
// only a value it adjusted (substituted fonts take the substitute's, a
// declared 0 is ignored). Nothing for Type 3 fonts and for fonts whose
// dictionary is not an object of the file.
std::optional<double> declared_descent(XRef* xref, const GfxFont& font) {
    const Ref* id = font.getID();
    // poppler gives fonts written inline a made-up reference beyond the
    // largest generation number a file can hold.
    if (font.getType() == fontType3 || id->num < 0 || id->gen > 65535) {
        return std::nullopt;
    }
    const Object dict = xref->fetch(*id);
    if (!dict.isDict()) {
        return std::nullopt;
    }
    const Object subtype = dict.dictLookup("Subtype");
    if (subtype.isName("Type3")) {
        return std::nullopt;
    }
    if (subtype.isName("Type0")) {
        const Object descendants = dict.dictLookup("DescendantFonts");
        return descendants.isArray() && descendants.arrayGetLength() > 0
                   ? descriptor_descent(descendants.arrayGet(0))
                   : 0.0;
    }
    const Object base = dict.dictLookup("BaseFont");
    if (base.isName()) {
        if (const auto standard = standard_descent(base.getName())) {
            return standard;
        }
    }
    return descriptor_descent(dict);
}

// Each font's descent, looked up once per document.
class FontDescents {
  public:
    explicit FontDescents(XRef* xref) : xref_(xref) {}

    double of(const std::shared_ptr<GfxFont>& font) {
        if (font == last_font_) {  // text mostly comes in runs of one font
            return last_descent_;
        }
        const Ref id = *font->getID();
        auto known = by_font_.find({id.num, id.gen});
        if (known == by_font_.end()) {
            known = by_font_
                        .emplace(std::pair{id.num, id.gen},
                                 declared_descent(xref_, *font).value_or(font->getDescent()))
                        .first;
        }
        // Holding the font keeps its address from passing to another font.
        last_font_ = font;
        last_descent_ = known->second;
        return last_descent_;
    }

  private:
    XRef* xref_;
    std::map<std::pair<int, int>, double> by_font_;
    std::shared_ptr<GfxFont> last_font_;
    double last_descent_ = 0;
};

// Collects every drawn character with its box, in the displayed frame
// with the origin at the top left.
class GlyphCollector : public OutputDev {
  public:
    explicit GlyphCollector(FontDescents& descents) : descents_(descents) {}

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return false; }

    void startPage(int, GfxState* state, XRef*) override {
        width = state->getPageWidth();
        height = state->getPageHeight();
    }

    void drawChar(GfxState* state, double x, double y, double dx, double dy, double, double, CharCode code,
                  int nBytes, const Unicode* u, int uLen) override {
        if (uLen <= 0 || u == nullptr) {
            return;
        }
        // The advance without character and word spacing, as the glyph's width.
        double spacing = state->getCharSpace();
        if (code == 0x20 && nBytes == 1) {
            spacing += state->getWordSpace();
        }
        double sx = 0;
        double sy = 0;
        state->textTransformDelta(spacing * state->getHorizScaling(), 0, &sx, &sy);
        double ox = 0;
        double oy = 0;
        double ax = 0;
        double ay = 0;
        state->transform(x, y, &ox, &oy);
        state->transformDelta(dx - sx, dy - sy, &ax, &ay);
        double m11 = 0;
        double m12 = 0;
        double m21 = 0;
        double m22 = 0;
        state->getFontTransMat(&m11, &m12, &m21, &m22);
        const double descent = state->getFont() ? descents_.of(state->getFont()) : -0.2;

        Glyph g;
        g.x0 = g.top = 1e300;
        g.x1 = g.bottom = -1e300;
        for (int a = 0; a <= 1; ++a) {
            for (int b = 0; b <= 1; ++b) {
                const double px = ox + a * ax + (descent + b) * m21;
                const double py = oy + a * ay + (descent + b) * m22;
                g.x0 = std::min(g.x0, px);
                g.x1 = std::max(g.x1, px);
                g.top = std::min(g.top, py);
                g.bottom = std::max(g.bottom, py);
            }
        }
        append_glyph_text(g.text, u, uLen);
        // The baseline's direction (m11, m12) on the displayed page, y down.
        if (std::abs(m12) <= std::abs(m11)) {
            glyphs.across.push_back(std::move(g));
        } else if (m12 > 0) {
            glyphs.down.push_back(std::move(g));
        } else {
            glyphs.up.push_back(std::move(g));
        }
    }

    double width = 0;
    double height = 0;
    PageGlyphs glyphs;

  private:
    FontDescents& descents_;
};

// poppler accepts a header anywhere in the first kilobyte.
bool has_pdf_header(const std::vector<char>& bytes) {
    return std::string_view(bytes.data(), std::min<std::size_t>(bytes.size(), 1024)).find("%PDF-") !=
           std::string_view::npos;
}

}  // namespace

struct PdfTextDocument::Impl {
    // The whole file, read once: poppler reading from a file makes a system
    // call for every small piece it reads. The document reads from here.
    std::vector<char> bytes;
    std::unique_ptr<PDFDoc> doc;
    std::optional<FontDescents> descents;  // made once the document is open
};

PdfTextDocument::PdfTextDocument(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
    initialise_poppler();
    const std::string shown = path_text(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw PdfError(shown + (std::filesystem::exists(path, ec) ? " is not a file" : " does not exist"));
    }
    std::ifstream in(path, std::ios::binary);
    impl_->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        throw PdfError(shown + " cannot be read");
    }
    if (!has_pdf_header(impl_->bytes)) {
        throw PdfError(shown + (impl_->bytes.empty() ? " is empty" : " is not a PDF file"));
    }
    auto* stream =
        new MemStream(impl_->bytes.data(), 0, static_cast<Goffset>(impl_->bytes.size()), Object(objNull));
    impl_->doc = std::make_unique<PDFDoc>(stream);
    if (!impl_->doc->isOk()) {
        switch (impl_->doc->getErrorCode()) {
            case errEncrypted:
                throw PdfError(shown + " needs a password to open");
            case errOpenFile:
                throw PdfError(shown + " cannot be opened");
            default:
                throw PdfError(shown + " is damaged and cannot be read");
        }
    }
    // A page tree that is missing or lists a page that is not there: what
    // the file holds cannot be told, so it is not read as far as it goes.
    const int pages = impl_->doc->getNumPages();
    if (pages <= 0) {
        throw PdfError(shown + " is damaged: it has no pages");
    }
    for (int number = 1; number <= pages; ++number) {
        if (impl_->doc->getPage(number) == nullptr) {
            throw PdfError(shown + " is damaged: page " + std::to_string(number) + " of " +
                           std::to_string(pages) + " is missing from its page tree");
        }
    }
    impl_->descents.emplace(impl_->doc->getXRef());
}

PdfTextDocument::~PdfTextDocument() = default;

int PdfTextDocument::page_count() const {
    return impl_->doc->getNumPages();
}

PageFrame PdfTextDocument::frame(int index) {
    PageFrame frame;
    Page* p = impl_->doc->getPage(index + 1);
    if (p == nullptr) {
        return frame;
    }
    const PDFRectangle* box = p->getMediaBox();
    frame.x0 = std::min(box->x1, box->x2);
    frame.y0 = std::min(box->y1, box->y2);
    frame.x1 = std::max(box->x1, box->x2);
    frame.y1 = std::max(box->y1, box->y2);
    frame.rotation = p->getRotate();
    return frame;
}

PdfTextDocument::Image PdfTextDocument::render(int index, double scale) {
    Image image;
    if (index < 0 || index >= page_count() || scale <= 0) {
        return image;
    }
    SplashColor paper{255, 255, 255};
    SplashOutputDev device(splashModeRGB8, 1, false, paper);
    device.startDoc(impl_->doc.get());
    impl_->doc->displayPage(&device, index + 1, 72 * scale, 72 * scale, 0, /*useMediaBox*/ true,
                            /*crop*/ false,
                            /*printing*/ false);
    SplashBitmap* bitmap = device.getBitmap();
    if (bitmap == nullptr || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
        return image;
    }
    image.width = bitmap->getWidth();
    image.height = bitmap->getHeight();
    const auto row = static_cast<std::size_t>(image.width) * 3;
    image.rgb.resize(row * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* from =
            bitmap->getDataPtr() + static_cast<std::ptrdiff_t>(y) * bitmap->getRowSize();
        std::copy(from, from + row,
                  image.rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    return image;
}

PageText PdfTextDocument::page(int index) {
    PageText page;
    const int number = index + 1;
    Page* p = impl_->doc->getPage(number);
    if (p == nullptr) {
        return page;
    }
    page.rotation = p->getRotate();
    GlyphCollector collector(*impl_->descents);
    // The page's content alone: annotations (form-field appearances among
    // them) are no part of the page text, and loading them costs poppler
    // time in proportion to the form's fields for every page.
    const std::unique_ptr<Gfx> gfx(p->createGfx(&collector, 72, 72, 0, /*useMediaBox=*/true, /*crop=*/true,
                                                -1, -1, -1, -1, /*printing=*/false, nullptr, nullptr));
    p->display(gfx.get());
    page.width = collector.width;
    page.height = collector.height;
    build_words(std::move(collector.glyphs), page);
    return page;
}

}  // namespace pellinor
