#pragma once

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "support/user_error.h"

struct zip;

// Office Open XML packages (xlsx workbooks, docx documents): zip archives of
// XML parts tied together by relationship parts.
namespace pellinor {

// A package that cannot be read; the message names the file and the reason.
class PackageReadError : public UserError {
  public:
    using UserError::UserError;
};

// A package opened for reading its parts. Parts are read whole into memory,
// none beyond `max_part_bytes` whatever the archive says of its size.
class OpcPackage {
  public:
    // `what` names the package in messages ("the workbook", "the Word
    // template"). Throws PackageReadError when the file is missing, is a
    // folder, a pipe or a device, is no zip archive (`not_zip` says what the
    // file then is not), or holds a part named outside the package ("../x",
    // "/x") or a part twice.
    OpcPackage(const std::filesystem::path& path, std::string what, std::size_t max_part_bytes,
               const std::string& not_zip =
                   "it is not an xlsx workbook (not a zip archive; older .xls "
                   "workbooks cannot be read)");
    ~OpcPackage();
    OpcPackage(const OpcPackage&) = delete;
    OpcPackage& operator=(const OpcPackage&) = delete;

    // "Cannot read {what} {path}: {reason}".
    std::string fail_text(const std::string& reason) const;

    bool has(const std::string& name) const;
    // The names of every part, in archive order.
    std::vector<std::string> names() const;
    // The part's bytes. Throws PackageReadError (missing, damaged, too large).
    std::string read(const std::string& name) const;
    // The part parsed, white space in text kept. Throws PackageReadError.
    pugi::xml_document read_xml(const std::string& name) const;
    // The part's relationships: id to the target part's name.
    std::unordered_map<std::string, std::string> relationships(const std::string& part) const;

  private:
    std::filesystem::path path_;
    std::string what_;
    std::size_t max_part_bytes_;
    ::zip* zip_ = nullptr;
};

// Element and attribute names without a namespace prefix.
std::string_view local_name(std::string_view name);
// The first child of that local name, or an empty node.
pugi::xml_node child(pugi::xml_node node, std::string_view name);
template <typename Visit>
void for_each_child(pugi::xml_node node, std::string_view name, Visit visit) {
    for (pugi::xml_node c : node.children()) {
        if (local_name(c.name()) == name) {
            visit(c);
        }
    }
}
// The attribute of that local name's value, or "".
std::string attribute(pugi::xml_node node, std::string_view name);

// A relationship target resolved against the folder of the part that holds
// the relationship ("../media/a.png" from "word/" is "media/a.png").
std::string resolve_target(const std::string& base_folder, const std::string& target);
// "word/" of "word/document.xml".
std::string folder_of(const std::string& part);
// "word/_rels/document.xml.rels" of "word/document.xml".
std::string rels_part_of(const std::string& part);

// A new package: parts added by name (a part added again replaces the
// earlier), written whole into a file.
class PackageWriter {
  public:
    void add(const std::string& name, std::string bytes) { parts_[name] = std::move(bytes); }
    // A part whose bytes stay where they are: they must outlive write().
    void add_borrowed(const std::string& name, const std::string& bytes) { parts_[name] = &bytes; }
    // A part read from `file` when the package is written.
    void add_file(const std::string& name, std::filesystem::path file) { parts_[name] = std::move(file); }

    // Writes the package into `path` (replacing it only once complete).
    // Throws WriteError.
    void write(const std::filesystem::path& path) const;
    // Writes the package into `file` as it is, `shown` naming the output in
    // messages. Throws WriteError.
    void write_into(const std::filesystem::path& file, const std::string& shown) const;

  private:
    std::map<std::string, std::variant<std::string, const std::string*, std::filesystem::path>> parts_;
};

// The XML of a part, with the declaration Office writes, as it goes into a
// package.
std::string xml_text(const pugi::xml_document& doc);

}  // namespace pellinor
