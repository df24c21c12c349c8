#include "pdf/page_overlay.h"

// This file keeps to C++17: with clang, QPDF 11's headers do not compile as
// C++20 (see src/core/CMakeLists.txt).

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <memory>

#include "pdf/pdf_syntax.h"
#include "pdf/pdf_text_document.h"
#include "pdf/qpdf_memory.h"
#include "support/paths.h"
#include "support/replacing_file.h"

namespace pellinor {

namespace {

// The name of the overlay's font in a page's resources.
constexpr const char* font_name = "/QvnOverlayHelvetica";
// Helvetica's descender, as the page model places glyph boxes.
constexpr double descent = -0.207;

std::string colour_operands(const Colour& c) {
    return pdf_number(c.r) + " " + pdf_number(c.g) + " " + pdf_number(c.b);
}

// The content stream of an overlay: the frame of the page model set up
// once, then every drawing in that frame.
std::string overlay_content(const PageOverlay& o) {
    std::string s = "q\n";
    for (double v : o.frame.display_to_user()) {
        s += pdf_number(v) + " ";
    }
    s += "cm\n";
    for (const PageOverlay::Rect& r : o.rects) {
        s += pdf_number(r.box.x0) + " " + pdf_number(r.box.top) + " " + pdf_number(r.box.x1 - r.box.x0) +
             " " + pdf_number(r.box.bottom - r.box.top) + " re ";
        s += r.filled ? colour_operands(r.colour) + " rg f\n"
                      : pdf_number(r.line_width) + " w " + colour_operands(r.colour) + " RG S\n";
    }
    for (const PageOverlay::Line& l : o.lines) {
        s += pdf_number(l.width) + " w " + colour_operands(l.colour) + " RG " + pdf_number(l.x0) + " " +
             pdf_number(l.y0) + " m " + pdf_number(l.x1) + " " + pdf_number(l.y1) + " l S\n";
    }
    for (const PageOverlay::Text& t : o.texts) {
        // The frame's y runs down, so the text matrix turns the glyphs back upright.
        const double baseline = t.top + (1 + descent) * t.size;
        s += "BT " + std::string(font_name) + " " + pdf_number(t.size) + " Tf " + colour_operands(t.colour) +
             " rg 1 0 0 -1 " + pdf_number(t.x0) + " " + pdf_number(baseline) + " Tm " +
             pdf_literal(win_ansi(t.text)) + " Tj ET\n";
    }
    return s + "Q\n";
}

// Makes the overlay's font known to the page (its resources inherited from
// the page tree brought onto the page first).
void add_font(QPDFPageObjectHelper& page, QPDFObjectHandle font) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) {
        fonts = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
    }
    fonts.replaceKey(font_name, font);
}

// Draws `overlay` over `page`, its own content kept in a state of its own.
void draw_over(QPDF& pdf, QPDFPageObjectHelper& page, const PageOverlay& overlay, QPDFObjectHandle font) {
    add_font(page, font);
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "Q\n" + overlay_content(overlay)), false);
}

QPDFObjectHandle blank_page(QPDF& pdf, const PageFrame& frame) {
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(
                                     QPDFObjectHandle::Rectangle(frame.x0, frame.y0, frame.x1, frame.y1)));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, ""));
    return pdf.makeIndirectObject(page);
}

}  // namespace

void write_overlaid_pdf(const std::filesystem::path& source, const std::filesystem::path& out,
                        const std::vector<PageOverlay>& prepended, const std::vector<PageOverlay>& overlays,
                        const std::vector<PageOverlay>& appended) {
    const std::string bytes = pdf_file_bytes(source);
    std::string written;
    try {
        const std::unique_ptr<QPDF> opened = read_pdf_bytes(source, bytes);
        QPDF& pdf = *opened;
        QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        QPDFPageDocumentHelper document(pdf);
        std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
        for (std::size_t i = 0; i < pages.size() && i < overlays.size(); ++i) {
            draw_over(pdf, pages[i], overlays[i], font);
        }
        for (const PageOverlay& extra : appended) {
            QPDFPageObjectHelper page(blank_page(pdf, extra.frame));
            draw_over(pdf, page, extra, font);
            document.addPage(page, false);
        }
        for (auto extra = prepended.rbegin(); extra != prepended.rend(); ++extra) {
            QPDFPageObjectHelper page(blank_page(pdf, extra->frame));
            draw_over(pdf, page, *extra, font);
            document.addPage(page, true);
        }
        QPDFWriter writer(pdf);
        writer.setPreserveEncryption(false);  // an organizer opened with the empty password: a plain copy
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer(writer.getBufferSharedPointer());
        written.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const QPDFExc& e) {
        throw PdfError(path_text(source) + " cannot be read: " + e.getMessageDetail());
    } catch (const std::logic_error& e) {
        throw PdfError(path_text(source) + " cannot be read: " + e.what());
    } catch (const std::runtime_error& e) {
        throw PdfError(path_text(source) + " cannot be read: " + e.what());
    }
    ReplacingFile file(out);
    {
        std::ofstream stream(file.temporary(), std::ios::binary);
        stream.write(written.data(), static_cast<std::streamsize>(written.size()));
        if (!stream.flush()) {
            throw WriteError("Cannot write " + path_text(out) + ": the disk may be full");
        }
    }
    file.commit();
}

}  // namespace pellinor
