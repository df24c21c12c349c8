/*
 * Takes the bytes of a PDF and returns a copy with one chosen defect. Most functions change the
 * object tree through rewrite, and those that touch the form go through rewrite_form, which hands
 * them the /AcroForm dictionary. The broken cross-reference table is made by editing the bytes
 * directly, since a library that writes the file would produce correct offsets.
 */
#include "damage.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <functional>

#include "rewrite.h"

namespace pellinor::builder {

namespace {

// `pdf` with its form changed, written with its streams uncompressed.
std::string rewrite_form(const std::string& pdf,
                         const std::function<void(QPDF&, QPDFObjectHandle form)>& change) {
    // The PDF must have an /AcroForm with the entries the change uses.
    return rewrite(
        pdf, [&](QPDF& q) { change(q, q.getRoot().getKey("/AcroForm")); },
        [](QPDFWriter& w) { w.setStreamDataMode(qpdf_s_uncompress); });
}

}  // namespace

std::string with_field_loop(const std::string& pdf) {
    return rewrite_form(pdf, [](QPDF&, QPDFObjectHandle form) {
        QPDFObjectHandle first = form.getKey("/Fields").getArrayItem(0);
        // A field without kids gets an empty array, so the loop below always has a place to go.
        if (!first.hasKey("/Kids")) {
            first.replaceKey("/Kids", QPDFObjectHandle::newArray());
        }
        QPDFObjectHandle kids = first.getKey("/Kids");
        // Object handles share the object they point to, so these appends change the document
        // itself. The loop through a kid is made only if the first field had kids before.
        if (kids.getArrayNItems() > 0) {
            QPDFObjectHandle kid = kids.getArrayItem(0);
            if (!kid.hasKey("/Kids")) {
                kid.replaceKey("/Kids", QPDFObjectHandle::newArray());
            }
            kid.getKey("/Kids").appendItem(first);
        }
        // Appended last, so that getArrayItem(0) above still finds a real kid and not the field
        // itself.
        kids.appendItem(first);
    });
}

std::string with_unnamed_field(const std::string& pdf) {
    return rewrite_form(pdf, [](QPDF& q, QPDFObjectHandle form) {
        QPDFObjectHandle unnamed =
            q.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Tx /V (no name) >>"));
        QPDFObjectHandle kid =
            q.makeIndirectObject(QPDFObjectHandle::parse("<< /T (Child) /FT /Tx /V (child of nameless) >>"));
        // The link is set in both directions, so the named kid can be reached from above and its
        // nameless parent from below.
        kid.replaceKey("/Parent", unnamed);
        unnamed.replaceKey("/Kids", QPDFObjectHandle::newArray({kid}));
        form.getKey("/Fields").appendItem(unnamed);
        form.getKey("/Fields").appendItem(QPDFObjectHandle::newInteger(7));  // not a field at all
    });
}

std::string as_xfa_only(const std::string& pdf) {
    return rewrite_form(pdf, [](QPDF& q, QPDFObjectHandle form) {
        form.replaceKey("/Fields", QPDFObjectHandle::newArray());
        form.replaceKey("/XFA",
                        QPDFObjectHandle::newStream(&q, "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"/>"));
    });
}

std::string without_page_tree(const std::string& pdf) {
    return rewrite(pdf, [](QPDF& q) { q.getRoot().removeKey("/Pages"); });
}

std::string with_null_page(const std::string& pdf) {
    return rewrite(pdf, [](QPDF& q) {
        QPDFObjectHandle kids = q.getRoot().getKey("/Pages").getKey("/Kids");
        // Index 1 is the second entry; with a single entry the minimum is 0 and that one is
        // replaced.
        kids.setArrayItem(std::min(1, kids.getArrayNItems() - 1), QPDFObjectHandle::newNull());
    });
}

std::string with_broken_xref(const std::string& pdf) {
    std::string out = pdf;
    // The leading line break keeps "startxref" from matching. Without a plain table the bytes come
    // back unchanged.
    const std::size_t xref = out.rfind("\nxref");
    if (xref == std::string::npos) {
        return out;
    }
    // Every in-use entry "nnnnnnnnnn 00000 n" now points at offset 1.
    for (std::size_t at = out.find(" 00000 n", xref); at != std::string::npos;
         at = out.find(" 00000 n", at + 1)) {
        // The ten digits of the offset stand right before the match. The replacement is equally
        // long, so nothing else in the file moves.
        out.replace(at - 10, 10, "0000000001");
    }
    return out;
}

}  // namespace pellinor::builder
