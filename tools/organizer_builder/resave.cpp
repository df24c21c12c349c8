/*
 * Produces variants of a PDF that differ in file structure and not in what the pages show, and
 * reads a PDF's outline back as titles with page numbers. Each variant is one call to `rewrite`.
 * Three of them leave the objects alone and only configure the writer, while the other two edit
 * the page objects and keep the writer's defaults. The outline reader opens its own copy of the
 * document and shares nothing with the variants.
 */
#include "resave.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "rewrite.h"

namespace pellinor::builder {

namespace {

// Both values are repeated as literals in the `cm` operator that `move_origins` writes, so the
// three must change together. A box [0 0 612 792] becomes [-150 400 462 1192], the same size in
// another place.
constexpr double origin_x = -150;
constexpr double origin_y = 400;

QPDFObjectHandle shifted(QPDFObjectHandle rect) {
    QPDFObjectHandle::Rectangle r = rect.getArrayAsRectangle();
    return QPDFObjectHandle::newArray(
        QPDFObjectHandle::Rectangle(r.llx + origin_x, r.lly + origin_y, r.urx + origin_x, r.ury + origin_y));
}

void move_origins(QPDF& pdf) {
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        page.replaceKey("/MediaBox", shifted(page.getKey("/MediaBox")));
        QPDFObjectHandle contents = QPDFObjectHandle::newArray();
        // The matrix moves the drawing by as much as the box, and the `q` here pairs with the `Q`
        // appended last. A page's content streams run as one sequence, so the pair encloses
        // everything between them.
        contents.appendItem(QPDFObjectHandle::newStream(&pdf, "q 1 0 0 1 -150 400 cm\n"));
        QPDFObjectHandle own = page.getKey("/Contents");
        // A page may hold one stream or an array of them. An array is unpacked because /Contents
        // cannot nest arrays.
        if (own.isArray()) {
            for (QPDFObjectHandle part : own.aitems()) {
                contents.appendItem(part);
            }
        } else {
            contents.appendItem(own);
        }
        contents.appendItem(QPDFObjectHandle::newStream(&pdf, "\nQ\n"));
        page.replaceKey("/Contents", contents);
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (QPDFObjectHandle annot :
             annots.isArray() ? annots.aitems() : QPDFObjectHandle::newArray().aitems()) {
            // Annotation boxes are in page space and ignore the content's matrix, so without this
            // the widgets would stay behind.
            annot.replaceKey("/Rect", shifted(annot.getKey("/Rect")));
        }
    }
}

// The pages two by two under intermediate nodes, which hold the MediaBox
// their pages then inherit.
void nest_pages(QPDF& pdf) {
    // A copy, so that the list stays fixed while the tree is rebuilt.
    std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    // Five pages give three nodes, holding 2, 2 and 1.
    for (std::size_t i = 0; i < pages.size(); i += 2) {
        QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
        QPDFObjectHandle group = QPDFObjectHandle::newArray();
        const std::size_t end = std::min(i + 2, pages.size());
        for (std::size_t j = i; j < end; ++j) {
            group.appendItem(pages[j]);
            pages[j].replaceKey("/Parent", node);
        }
        QPDFObjectHandle box = pages[i].getKey("/MediaBox");
        bool shared = true;
        for (std::size_t j = i; j < end; ++j) {
            // Boxes are compared as written. Pages of different sizes keep their own boxes, since
            // one inherited box would resize one of them.
            shared = shared && pages[j].getKey("/MediaBox").unparse() == box.unparse();
        }
        if (shared) {
            node.replaceKey("/MediaBox", box);
            for (std::size_t j = i; j < end; ++j) {
                pages[j].removeKey("/MediaBox");
            }
        }
        node.replaceKey("/Kids", group);
        node.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(end - i)));
        node.replaceKey("/Parent", root);
        kids.appendItem(node);
    }
    // The root's /Count can stay, as it counts the pages beneath it and not the nodes.
    root.replaceKey("/Kids", kids);
    // The tree was edited directly, behind QPDF's own page list, which has to be read again.
    pdf.updateAllPagesCache();
}

}  // namespace

std::string resaved(const std::string& pdf, Resave how) {
    switch (how) {
        case Resave::linearized:
            return rewrite(
                pdf, [](QPDF&) {}, [](QPDFWriter& w) { w.setLinearization(true); });
        case Resave::object_streams:
            return rewrite(
                pdf, [](QPDF&) {}, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); });
        case Resave::encrypted:
            return rewrite(
                pdf, [](QPDF&) {},
                [](QPDFWriter& w) {
                    // Encryption takes an ID that does not hash the output; a fixed one keeps the bytes.
                    w.setDeterministicID(false);
                    w.setStaticID(true);
                    w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true,
                                                qpdf_r3p_full, true);
                });
        case Resave::page_tree:
            return rewrite(pdf, nest_pages);
        case Resave::moved_origin:
            return rewrite(pdf, move_origins);
    }
    return pdf;
}

std::vector<std::pair<std::string, int>> bookmarks(const std::string& pdf) {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("bookmarks", pdf.data(), pdf.size());
    std::vector<QPDFObjectHandle> pages;
    for (const auto& page : QPDFPageDocumentHelper(document).getAllPages()) {
        pages.push_back(page.getObjectHandle());
    }
    std::vector<std::pair<std::string, int>> out;
    QPDFObjectHandle item = document.getRoot().getKey("/Outlines").getKey("/First");
    // Follows /Next from the first item and never an item's own /First, so nested bookmarks are
    // left out. The last item has no /Next, which ends the loop.
    while (item.isDictionary()) {
        // Stays -1 when the item has no explicit destination array or its target is not one of the
        // pages.
        int page = -1;
        QPDFObjectHandle destination = item.getKey("/Dest");
        if (destination.isArray() && destination.getArrayNItems() > 0) {
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (pages[i].getObjGen() == destination.getArrayItem(0).getObjGen()) {
                    page = static_cast<int>(i);
                }
            }
        }
        out.emplace_back(item.getKey("/Title").getUTF8Value(), page);
        item = item.getKey("/Next");
    }
    return out;
}

}  // namespace pellinor::builder
