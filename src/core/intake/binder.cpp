// This file keeps to C++17: with clang, QPDF 11's headers do not compile as
// C++20 (see src/core/CMakeLists.txt).
#include "intake/binder.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "intake/received_file.h"
#include "pdf/pdf_text_document.h"
#include "pdf/qpdf_memory.h"
#include "support/paths.h"
#include "support/replacing_file.h"

namespace pellinor {

namespace {

// A content stream takes numbers only with a decimal point and without exponents. The classic
// locale keeps out a decimal comma or digit grouping set for the program, and the fixed form keeps
// out exponents: 612 gives "612.000000".
std::string number(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << std::fixed << v;
    return out.str();
}

// A page showing one picture over its whole size.
QPDFObjectHandle picture_page(QPDF& pdf, const PictureSheet& sheet) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    // The handle shares the stream's own dictionary, so keys set through it below, even after the
    // data, are the image's.
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    int width = sheet.raster.width;
    int height = sheet.raster.height;
    int channels = sheet.raster.channels;
    // The header's width, height and channels take the place of the raster's, which picture_sheets
    // leaves empty for a JPEG. The bytes stay compressed, and DCTDecode tells the viewer how to
    // read them.
    if (!sheet.jpeg.empty() && jpeg_header(sheet.jpeg, width, height, channels)) {
        image.replaceStreamData(sheet.jpeg, QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    } else {
        // Pixels go in without a filter, 8 bits a channel and row after row: 100 by 50 pixels in
        // three channels take 15,000 bytes.
        const std::string pixels(sheet.raster.pixels.begin(), sheet.raster.pixels.end());
        image.replaceStreamData(pixels, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    // Set only now, because the JPEG's header may have changed the three values.
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(channels == 1 ? "/DeviceGray" : "/DeviceRGB"));

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, sheet.width, sheet.height)));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", pdf.makeIndirectObject(image));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    // PDF draws an image into a square of one by one unit, so the matrix stretches it to the
    // sheet: "612.000000 0 0 792.000000 0 0 cm" fills a letter page. q and Q keep the matrix to
    // this picture.
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q " + number(sheet.width) + " 0 0 " +
                                                                       number(sheet.height) + " 0 0 cm /Im0 Do Q\n"));
    return pdf.makeIndirectObject(page);
}

std::string written(QPDF& pdf) {
    QPDFWriter writer(pdf);
    writer.setPreserveEncryption(false);
    writer.setOutputMemory();
    writer.write();
    // The buffer is there only after write(). Its bytes are copied into the string, since the
    // buffer ends with this function.
    std::shared_ptr<Buffer> buffer(writer.getBufferSharedPointer());
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The pictures of an image file's pages `first` to `last`, as PDF pages.
std::vector<PictureSheet> picture_sheets(const std::string& bytes, const std::string& shown, int first, int last) {
    std::vector<PictureSheet> sheets;
    int width = 0;
    int height = 0;
    int channels = 0;
    // A JPEG holds one picture, so `first` and `last` play no part here.
    if (jpeg_header(bytes, width, height, channels)) {
        // A JPEG goes in unchanged; its resolution gives its size.
        Raster size{width, height, channels, {}, 0};
        // Decoded only to learn the resolution; the sheet gets the received bytes, not these
        // pixels.
        const std::vector<Raster> decoded = decode_image(bytes, shown);
        size.dpi = decoded.front().dpi;
        const double points = size.points_per_pixel();
        // At 0.36 points a pixel, a picture 1700 pixels wide becomes a page 612 points wide.
        sheets.push_back({bytes, {}, width * points, height * points});
        return sheets;
    }
    std::vector<Raster> pages = decode_image(bytes, shown);
    // Both ends belong to the range, and a range running past the file's last page is cut there,
    // so fewer sheets or none may come back.
    for (int i = first; i <= last && i < static_cast<int>(pages.size()); ++i) {
        Raster& page = pages[static_cast<std::size_t>(i)];
        const double points = page.points_per_pixel();
        const double width = page.width * points;
        const double height = page.height * points;
        // The empty JPEG string is what sends picture_page to the raster. The size was worked out
        // first, as the page is moved from here.
        sheets.push_back({"", std::move(page), width, height});
    }
    return sheets;
}

// Adds an outline: one bookmark per title, each to its page.
void add_bookmarks(QPDF& pdf, const std::vector<std::pair<std::string, QPDFObjectHandle>>& marks) {
    // Without a mark the document keeps no outline at all; front() and back() below also need at
    // least one item.
    if (marks.empty()) {
        return;
    }
    // An indirect object, because the document's root and the /Parent of each item refer to the
    // same outline.
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    std::vector<QPDFObjectHandle> items;
    for (const auto& [title, page] : marks) {
        QPDFObjectHandle item = QPDFObjectHandle::newDictionary();
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
        item.replaceKey("/Parent", outlines);
        QPDFObjectHandle destination = QPDFObjectHandle::newArray();
        destination.appendItem(page);
        // /Fit shows the whole page in the window when the bookmark is chosen.
        destination.appendItem(QPDFObjectHandle::newName("/Fit"));
        item.replaceKey("/Dest", destination);
        items.push_back(pdf.makeIndirectObject(item));
    }
    // A second pass, since an item can name its follower only once that exists. Of three items the
    // first gets only /Next, the middle one both and the last only /Prev.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            items[i].replaceKey("/Prev", items[i - 1]);
        }
        if (i + 1 < items.size()) {
            items[i].replaceKey("/Next", items[i + 1]);
        }
    }
    outlines.replaceKey("/First", items.front());
    outlines.replaceKey("/Last", items.back());
    // A count above zero marks the outline as open; the list has one level, so it is simply the
    // number of items.
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
    QPDFObjectHandle root = pdf.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

}  // namespace

std::string picture_pdf(const std::vector<PictureSheet>& sheets) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper document(pdf);
    for (const PictureSheet& sheet : sheets) {
        // `false` adds the page at the end, which keeps the order of the sheets.
        document.addPage(QPDFPageObjectHelper(picture_page(pdf, sheet)), false);
    }
    return written(pdf);
}

// The whole PDF is built in memory first, so a received file that cannot be read stops the work
// before the binder's folder is touched.
void write_binder(const std::vector<BinderPart>& parts, const std::filesystem::path& path) {
    std::string bytes_out;
    {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper document(pdf);
        // The received files, each read once and kept until the binder is written.
        std::map<std::filesystem::path, std::pair<std::unique_ptr<std::string>, std::unique_ptr<QPDF>>> sources;
        std::vector<std::pair<std::string, std::size_t>> starts;  // each part's title and first page
        for (const BinderPart& part : parts) {
            const std::string shown = path_text(part.file);
            // The number of pages so far is the index of the part's first page: after a part of
            // three pages the next starts at 3.
            starts.emplace_back(part.title, document.getAllPages().size());
            try {
                // Parts of the same file share one entry, which starts with two null pointers. The
                // copied pages take their stream data from these bytes when the binder is written,
                // so the entries must last until written() has returned.
                auto& [bytes, source] = sources[part.file];
                if (!bytes) {
                    bytes = std::make_unique<std::string>(pdf_file_bytes(part.file));
                }
                if (received_kind(*bytes) == ReceivedKind::pdf) {
                    if (!source) {
                        source = read_pdf_bytes(part.file, *bytes);
                        // A page may inherit its size or resources from the page tree of its file.
                        // They are put on the page itself, since the copy leaves that tree behind.
                        source->pushInheritedAttributesToPage();
                    }
                    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source).getAllPages();
                    // Pages past the end of the file are passed over without an error.
                    for (int p = part.first_page; p <= part.last_page && p < static_cast<int>(pages.size()); ++p) {
                        document.addPage(pages[static_cast<std::size_t>(p)], false);
                    }
                } else {
                    for (const PictureSheet& sheet : picture_sheets(*bytes, shown, part.first_page, part.last_page)) {
                        document.addPage(QPDFPageObjectHelper(picture_page(pdf, sheet)), false);
                    }
                }
            } catch (const QPDFExc& e) {
                // The detail alone is used, as the message already begins with the file's path.
                throw UserError(shown + " cannot be read for the binder: " + e.getMessageDetail());
            } catch (const std::logic_error& e) {
                // QPDFExc is a runtime_error, so the logic errors qpdf throws need a handler of
                // their own.
                throw UserError(shown + " cannot be read for the binder: " + e.what());
            }
        }
        const std::vector<QPDFPageObjectHelper> all = document.getAllPages();
        std::vector<std::pair<std::string, QPDFObjectHandle>> marks;
        for (const auto& [title, start] : starts) {
            // A last part that added no pages starts at all.size() and gets no bookmark.
            if (start < all.size()) {
                marks.emplace_back(title, all[start].getObjectHandle());
            }
        }
        add_bookmarks(pdf, marks);
        try {
            bytes_out = written(pdf);
        } catch (const std::exception& e) {
            throw WriteError("Cannot write " + path_text(path) + ": " + e.what());
        }
    }
    // The error code is not looked at: a folder that could not be made shows when the file in it
    // cannot be written.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    ReplacingFile file(path);
    {
        std::ofstream stream(file.temporary(), std::ios::binary);
        stream.write(bytes_out.data(), static_cast<std::streamsize>(bytes_out.size()));
        // The flush brings out a failed write while it can still be reported; closing in the
        // destructor would pass over it. A stream that never opened fails here too.
        if (!stream.flush()) {
            throw WriteError("Cannot write " + path_text(path) + ": the disk may be full");
        }
    }
    // The block above has closed the stream, so the file is complete when it takes its place.
    file.commit();
}

}  // namespace pellinor
