/*
 * Flattens the field tree of a PDF's AcroForm into a list of named fields and answers lookups by
 * name or prefix. The tree is walked with an explicit stack; each dictionary holding a /T becomes
 * a Field, and the finished list goes to the constructor, which merges equal names and builds both
 * indexes. The indexes hold positions in fields_, so that vector must not be reordered after
 * construction. Lookups return pointers into it, which are not to be used once the FormFields
 * object is gone.
 */
#include "pdf/form_fields.h"

// This file keeps to C++17: with clang, QPDF 11's headers do not compile as
// C++20 (see src/core/CMakeLists.txt).

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "pdf/pdf_text_document.h"
#include "pdf/qpdf_memory.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

// A text rendering of a scalar (or an array of scalars), always valid
// UTF-8; false for dictionaries, streams and nulls.
bool render(QPDFObjectHandle value, std::string& out, int depth = 0) {
    if (value.isString()) {
        // A string marked as UTF-8 comes as its bytes, which may not be.
        out = text::to_valid_utf8(value.getUTF8Value());
    } else if (value.isName()) {
        // Names are bytes of any kind.
        out = text::to_valid_utf8(value.getName().substr(1));
    } else if (value.isNumber() || value.isBool()) {
        out = value.unparse();
    } else if (value.isArray() && depth == 0) {
        // Items that give no text are dropped along with their separator, because n counts only
        // rendered ones: [1 null (a)] gives "1, a". A nested array is reached at depth 1 and
        // dropped too, which bounds the recursion. An empty array still succeeds, with "".
        std::string joined;
        int n = 0;
        for (QPDFObjectHandle item : value.aitems()) {
            std::string piece;
            if (render(item, piece, depth + 1)) {
                joined += (n++ > 0 ? ", " : "") + piece;
            }
        }
        out = joined;
    } else {
        return false;
    }
    return true;
}

// Starting at depth 1 makes render refuse an array, so a /T that is not a scalar gives an empty
// name.
std::string partial_name(QPDFObjectHandle t) {
    std::string name;
    render(t, name, 1);
    return name;
}

// A node still to visit, with what its parent hands down. The owner is an index and not a pointer
// because the fields vector may reallocate while the walk goes on.
struct Pending {
    QPDFObjectHandle node;
    std::string prefix;
    std::size_t owner;  // the field (index) a widget without a name belongs to; npos for none
};

// The 0-based page of each annotation the pages list.
std::map<QPDFObjGen, int> annotation_pages(QPDF& pdf) {
    std::map<QPDFObjGen, int> pages;
    int index = 0;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (annots.isArray()) {
            for (QPDFObjectHandle annot : annots.aitems()) {
                // Direct annotations have no object number of their own, so they cannot serve as
                // keys.
                if (annot.isIndirect()) {
                    // emplace leaves an existing key alone, so an annotation listed by two pages
                    // belongs to the first.
                    pages.emplace(annot.getObjGen(), index);
                }
            }
        }
        ++index;
    }
    return pages;
}

// The widget of `node` when it has a rectangle of four numbers.
std::optional<FormFields::Field::Widget> widget_of(QPDFObjectHandle node,
                                                   const std::map<QPDFObjGen, int>& pages) {
    QPDFObjectHandle rect = node.getKey("/Rect");
    double r[4];
    if (!rect.isArray() || rect.getArrayNItems() != 4) {
        return std::nullopt;
    }
    for (int i = 0; i < 4; ++i) {
        if (!rect.getArrayItem(i).getValueAsNumber(r[i])) {
            return std::nullopt;
        }
    }
    FormFields::Field::Widget w;
    // The rectangle may name any two opposite corners: [100 720 50 700] becomes 50, 700, 100, 720.
    w.rect[0] = std::min(r[0], r[2]);
    w.rect[1] = std::min(r[1], r[3]);
    w.rect[2] = std::max(r[0], r[2]);
    w.rect[3] = std::max(r[1], r[3]);
    // A direct node cannot be looked up by object number and keeps page -1.
    if (node.isIndirect()) {
        const auto page = pages.find(node.getObjGen());
        w.page = page == pages.end() ? -1 : page->second;
    }
    return w;
}

}  // namespace

const std::string* FormFields::Field::entry(std::string_view key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

FormFields::FormFields(std::vector<Field> fields) {
    for (Field& f : fields) {
        // The size taken here is the position the field gets if it is pushed below. The key is a
        // copy of the name, so moving the field afterwards does not disturb it.
        const auto [it, added] = by_name_.try_emplace(f.name, fields_.size());
        if (added) {
            fields_.push_back(std::move(f));
        } else {
            Field& kept = fields_[it->second];
            // Entries are replaced as a whole, not merged: if the first "a" has /V and /DV and the
            // second only /V, /DV is gone. Widgets of both are kept.
            kept.entries = std::move(f.entries);
            kept.widgets.insert(kept.widgets.end(), f.widgets.begin(), f.widgets.end());
        }
    }
    sorted_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        sorted_[i] = i;
    }
    // Names are unique by now, so an unstable sort still gives one definite order.
    std::sort(sorted_.begin(), sorted_.end(),
              [&](std::size_t a, std::size_t b) { return fields_[a].name < fields_[b].name; });
}

FormFields FormFields::read(const std::filesystem::path& path, bool with_widgets) {
    const std::string bytes = pdf_file_bytes(path);
    std::vector<Field> fields;
    try {
        const std::unique_ptr<QPDF> opened = read_pdf_bytes(path, bytes);
        QPDF& pdf = *opened;
        QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
        if (!form.isDictionary() || !form.getKey("/Fields").isArray()) {
            return {};
        }
        const std::map<QPDFObjGen, int> pages =
            with_widgets ? annotation_pages(pdf) : std::map<QPDFObjGen, int>();
        std::set<QPDFObjGen> seen;
        std::vector<Pending> stack;
        std::vector<QPDFObjectHandle> top = form.getKey("/Fields").getArrayAsVector();
        // Pushed last to first, so that the stack pops them in form order; the kids below follow
        // the same rule.
        for (auto it = top.rbegin(); it != top.rend(); ++it) {
            stack.push_back({*it, "", std::string::npos});
        }
        while (!stack.empty()) {
            Pending p = std::move(stack.back());
            stack.pop_back();
            // An indirect node is taken only on its first visit, which ends loops and also means a
            // node shared by two parents counts under the first one reached.
            if (!p.node.isDictionary() || (p.node.isIndirect() && !seen.insert(p.node.getObjGen()).second)) {
                continue;
            }
            std::string name = p.prefix;
            std::size_t owner = p.owner;
            // A node without /T adds no field; its kids inherit the name and owner it was given.
            if (p.node.hasKey("/T")) {
                const std::string own = partial_name(p.node.getKey("/T"));
                name = p.prefix.empty() ? own : p.prefix + "." + own;
                Field field{name, {}};
                // Only the node's own keys are read, so an /FT set on a parent does not appear
                // among its kids' entries.
                for (const auto& [key, value] : p.node.ditems()) {
                    // Entries that refer to other structures are passed over
                    // without resolving them.
                    static const std::set<std::string, std::less<>> structural{
                        "/T", "/Kids", "/Parent", "/P", "/AP", "/MK", "/DR", "/AA", "/A", "/BS", "/Border"};
                    std::string shown;
                    if (structural.count(key) == 0 && render(value, shown)) {
                        field.entries.emplace_back(key, std::move(shown));
                    }
                }
                owner = fields.size();
                fields.push_back(std::move(field));
            }
            // This runs for named nodes too, since a field and its single widget may share one
            // dictionary. A nameless node with no named ancestor has no owner, and its rectangle
            // is dropped.
            if (with_widgets && owner != std::string::npos) {
                if (const auto widget = widget_of(p.node, pages)) {
                    fields[owner].widgets.push_back(*widget);
                }
            }
            QPDFObjectHandle kids = p.node.getKey("/Kids");
            if (kids.isArray()) {
                std::vector<QPDFObjectHandle> items = kids.getArrayAsVector();
                for (auto it = items.rbegin(); it != items.rend(); ++it) {
                    stack.push_back({*it, name, owner});
                }
            }
        }
    } catch (const QPDFExc& e) {
        // QPDFExc is itself a std::exception, so its handler has to come first to be reached.
        throw PdfError(path_text(path) + " cannot be read: " + e.getMessageDetail());
    } catch (const std::exception& e) {
        throw PdfError(path_text(path) + " cannot be read: " + e.what());
    }
    return FormFields(std::move(fields));
}

const FormFields::Field* FormFields::find(std::string_view name) const {
    // The map is keyed by std::string and C++17 offers no lookup by view, hence the copy.
    const auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : &fields_[it->second];
}

std::vector<const FormFields::Field*> FormFields::with_prefix(std::string_view prefix) const {
    // In byte order, names sharing a prefix stand together, beginning at the first name not less
    // than the prefix. With "a", "b.1", "b.2" and "c", prefix "b." starts at "b.1" and stops at
    // "c"; an empty prefix gives every field.
    auto first = std::lower_bound(sorted_.begin(), sorted_.end(), prefix,
                                  [&](std::size_t i, std::string_view p) { return fields_[i].name < p; });
    std::vector<const Field*> out;
    for (auto it = first; it != sorted_.end() && fields_[*it].name.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        out.push_back(&fields_[*it]);
    }
    return out;
}

}  // namespace pellinor
