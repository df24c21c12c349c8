/*
 * Reads and writes zip packages of XML parts. Opening a package checks the kind of file and its
 * part names first, so the later calls work on names already vetted. Relationships run from a part
 * to its relationship part, through the size-limited reader and the XML parser, and come out as
 * part names counted from the package root. Writing goes the other way: parts gathered in a map
 * are packed into a temporary file, which takes the target's place only after the archive has
 * closed without error. Failures on both sides are thrown with the file named in the message.
 */
#include "support/opc_package.h"

#include <zip.h>

#include <memory>
#include <set>
#include <sstream>

#include "support/paths.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

namespace {

// A part name as a package may hold it: relative, within the package, not
// naming a folder of the reader's ("../x", "/etc/x", "C:x").
bool safe_part_name(std::string_view name) {
    // A colon is refused wherever it stands, so "a:b" fails as well as "C:x".
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos) {
        return false;
    }
    // Backslashes count as separators here: "a\..\b" splits into "a", ".." and "b" and is refused,
    // while "a..b" is one piece and passes.
    for (const std::string& piece : text::split(text::replace_all(name, "\\", "/"), "/")) {
        if (piece == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

OpcPackage::OpcPackage(const std::filesystem::path& path, std::string what, std::size_t max_part_bytes,
                       const std::string& not_zip)
    : path_(path), what_(std::move(what)), max_part_bytes_(max_part_bytes) {
    std::error_code ec;
    // A missing file passes this check and is reported by zip_open below with its own reason. A
    // pipe must be caught before that call, since opening one can wait for a writer.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        throw PackageReadError(fail_text(std::filesystem::is_directory(path, ec) ? "it is a folder, not a file"
                                                                                 : "it is not a file"));
    }
    int error = 0;
    zip_ = zip_open(native_text(path).c_str(), ZIP_RDONLY, &error);
    if (zip_ == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string reason = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        // Both codes mean that the bytes form no usable zip, where the caller's wording says more
        // than the library's. Other errors keep the library's text.
        if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS) {
            reason = not_zip;
        }
        throw PackageReadError(fail_text(reason));
    }
    std::set<std::string> seen;
    for (const std::string& name : names()) {
        if (!safe_part_name(name)) {
            // The destructor does not run when a constructor throws, so the archive is released by
            // hand here and below.
            zip_discard(zip_);
            throw PackageReadError(fail_text("it is damaged: it holds a part named \"" + text::shortened(name) +
                                             "\", outside the package"));
        }
        // Compared in lower case: "Word/a.xml" after "word/a.xml" counts as the same part and is
        // refused.
        if (!seen.insert(text::ascii_lower(name)).second) {
            zip_discard(zip_);
            throw PackageReadError(
                fail_text("it is damaged: it holds the part " + text::shortened(name) + " twice"));
        }
    }
}

OpcPackage::~OpcPackage() {
    // Discards rather than closes, as there is no change to write back.
    zip_discard(zip_);
}

std::string OpcPackage::fail_text(const std::string& reason) const {
    return "Cannot read " + what_ + " " + path_text(path_) + ": " + reason;
}

bool OpcPackage::has(const std::string& name) const {
    // Flags of 0 ask for an exact match, case included; a missing name gives -1.
    return zip_name_locate(zip_, name.c_str(), 0) >= 0;
}

std::vector<std::string> OpcPackage::names() const {
    std::vector<std::string> out;
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0)) {
            out.emplace_back(name);
        }
    }
    return out;
}

std::string OpcPackage::read(const std::string& name) const {
    zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
    if (f == nullptr) {
        throw PackageReadError(fail_text("the part " + name + " is missing"));
    }
    // Closes the part on every way out, the throws below included.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(f, zip_fclose);
    std::string data;
    char buffer[65536];
    while (true) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            throw PackageReadError(fail_text("the part " + name + " is damaged"));
        }
        if (n == 0) {
            return data;
        }
        // Checked before appending, so the data stays within the limit; a part of exactly the
        // limit is accepted. The shift gives whole MiB for the message: 67108864 >> 20 is 64.
        if (data.size() + static_cast<std::size_t>(n) > max_part_bytes_) {
            throw PackageReadError(fail_text("the part " + name + " is larger than " +
                                             std::to_string(max_part_bytes_ >> 20) + " MiB"));
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

pugi::xml_document OpcPackage::read_xml(const std::string& name) const {
    const std::string bytes = read(name);
    pugi::xml_document doc;
    // load_buffer parses a copy, so the document outlives the bytes. parse_ws_pcdata keeps text
    // made only of white space, which the default flags drop.
    const auto result =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!result) {
        throw PackageReadError(
            fail_text("the part " + name + " is not valid XML (" + result.description() + ")"));
    }
    return doc;
}

std::unordered_map<std::string, std::string> OpcPackage::relationships(const std::string& part) const {
    std::unordered_map<std::string, std::string> targets;
    const std::string rels = rels_part_of(part);
    // A part without a relationship part has no relationships; read would throw here instead.
    if (!has(rels)) {
        return targets;
    }
    const pugi::xml_document doc = read_xml(rels);
    for_each_child(child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        // Targets count from the folder of the part itself, not from "_rels". When an Id occurs
        // twice, the later entry wins.
        targets[attribute(r, "Id")] = resolve_target(folder_of(part), attribute(r, "Target"));
    });
    return targets;
}

std::string_view local_name(std::string_view name) {
    // "w:p" gives "p". The result points into the caller's characters and must not outlive them.
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node c : node.children()) {
        if (local_name(c.name()) == name) {
            return c;
        }
    }
    return {};
}

std::string attribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes()) {
        if (local_name(a.name()) == name) {
            return a.value();
        }
    }
    return {};
}

// Resolves a relationship target against the folder of the part that
// holds the relationship.
std::string resolve_target(const std::string& base_folder, const std::string& target) {
    // A leading slash means the package root, and part names here carry none, so it is dropped and
    // the base folder ignored.
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::string path = base_folder + target;
    // Remove "dir/../" steps.
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With "xl/worksheets/" and "../drawings/d1.xml" the list grows to xl, worksheets; ".." drops
    // worksheets, and the result is "xl/drawings/d1.xml".
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string piece =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            // A ".." at the root is dropped, so these steps cannot climb out of the package.
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : "/") + p;
    }
    return out;
}

std::string folder_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    // The slash is kept so that callers can append a name directly.
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string rels_part_of(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder_of(part) + "_rels/" + file + ".rels";
}

void PackageWriter::write(const std::filesystem::path& path) const {
    // If write_into throws, commit is not reached: the old target stays and the destructor of
    // `file` removes the temporary.
    ReplacingFile file(path);
    write_into(file.temporary(), path_text(path));
    file.commit();
}

void PackageWriter::write_into(const std::filesystem::path& file, const std::string& shown) const {
    int error = 0;
    zip_t* zip = zip_open(native_text(file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        throw WriteError("Cannot write " + shown + ": the archive cannot be made");
    }
    for (const auto& [name, part] : parts_) {
        zip_source_t* source = nullptr;
        if (const auto* bytes = std::get_if<std::string>(&part)) {
            // The last argument, 0, leaves the bytes with their owner. libzip reads them as late
            // as zip_close, so they must stay unchanged until then.
            source = zip_source_buffer(zip, bytes->data(), bytes->size(), 0);
        } else if (const auto* borrowed = std::get_if<const std::string*>(&part)) {
            source = zip_source_buffer(zip, (*borrowed)->data(), (*borrowed)->size(), 0);
        } else {
            source = zip_source_file(zip, native_text(std::get<std::filesystem::path>(part)).c_str(), 0, -1);
        }
        if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only when it succeeds, so after a failure it is
            // still ours to free.
            zip_source_free(source);
            zip_discard(zip);
            throw WriteError("Cannot write " + shown + ": " + name + " cannot be added");
        }
    }
    // The parts are packed and written here, so a full disk or an unreadable source file shows up
    // now. A failed close leaves the handle open: its text is copied first, then it is discarded.
    if (zip_close(zip) != 0) {
        const std::string reason = zip_strerror(zip);
        zip_discard(zip);
        throw WriteError("Cannot write " + shown + ": " + reason);
    }
}

std::string xml_text(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Written by hand, so format_no_declaration below keeps pugixml from adding a second one.
    // format_raw adds no indentation that could pass for text.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace pellinor
