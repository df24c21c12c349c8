#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/page_text.h"
#include "support/user_error.h"

namespace pellinor {

// A mapping file that cannot be used; the message names the file and,
// where it applies, the form and the member.
class MappingError : public UserError {
  public:
    using UserError::UserError;
};

// Where a field or form stands, for error messages.
struct MappingPlace {
    std::string file;
    std::string form;
};

// One field definition of a form. Members are checked for their type when
// the file is read; a member that a reader needs but the field lacks fails
// only when the reader asks for it, through the accessors below.
class MappingField {
  public:
    std::optional<std::string> field_name;
    std::optional<std::string> field_type;
    std::optional<std::string> field_id;    // numbers are kept as their decimal text
    std::optional<std::string> section_id;  // numbers are kept as their decimal text
    std::optional<double> group_id;
    std::optional<BBox> box;  // the member "Label" or bbox_* members on the field itself

    // The members, or a MappingError naming the file, the form and the member.
    const std::string& name() const;
    const std::string& type() const;
    const std::string& id() const;
    const std::string& section() const;
    const BBox& bbox() const;

    std::shared_ptr<const MappingPlace> place;
};

struct MappingForm {
    std::string name;                  // the member's key
    std::optional<std::string> label;  // `form_label` (Lacerte: `form_id`)
    std::optional<bool> required;      // absent when missing or null
    std::optional<double> order;
    std::optional<std::vector<MappingField>> fields;
    std::shared_ptr<const MappingPlace> place;
};

// A package's mapping file: one JSON object whose members are forms, kept
// in file order. A key that occurs twice keeps its first place and its
// last value, as JSON readers commonly do.
class MappingFile {
  public:
    // Reads and checks `path`. `label_member` is "form_label" or
    // "form_id". Throws MappingError when the file is missing or
    // unreadable, is not JSON, is not an object, holds a form that is not
    // an object, or a member of the wrong type (a box with text numbers,
    // `fields` that is not a list ...).
    static MappingFile load(const std::filesystem::path& path, std::string_view label_member);
    // The same from the file's text; `file` names it in messages.
    static MappingFile parse(std::string_view text, const std::string& file, std::string_view label_member);

    const std::string& path() const { return path_; }
    const std::vector<MappingForm>& forms() const { return forms_; }

    // The first form, in file order, whose label equals `label`.
    const MappingForm* first_with_label(std::string_view label) const;
    // True when `label` is not empty and a form has it.
    bool knows_label(std::string_view label) const {
        return !label.empty() && first_with_label(label) != nullptr;
    }
    const MappingForm* find(std::string_view name) const;
    // True when any form with this label has `required` true.
    bool required(std::string_view label) const;

    // The fields of the named form; a MappingError naming the file and the
    // form when the form is missing or has no `fields`.
    const std::vector<MappingField>& fields_of(std::string_view form_name) const;

  private:
    std::string path_;
    std::vector<MappingForm> forms_;
};

// "Mapping file {file}, form '{form}', member '{member}': {problem}".
[[noreturn]] void fail_mapping(const MappingPlace& place, std::string_view member, std::string_view problem);

}  // namespace pellinor
