#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellinor {

// The named fields of a PDF's interactive form.
class FormFields {
  public:
    struct Field {
        std::string name;  // fully qualified: the ancestors' partial names and its own, joined by "."
        // The field's own dictionary entries whose values are text-like,
        // keyed with their slash ("/V", "/DV", "/FT" ...): strings decoded
        // to UTF-8, names without the slash, numbers and booleans as
        // written, arrays of those joined by ", ".
        std::vector<std::pair<std::string, std::string>> entries;

        // Where the field shows: its widgets' rectangles in the user space
        // of their page (x0, y0, x1, y1, normalised), `page` 0-based or -1
        // when no page lists the widget. Read only when asked for.
        struct Widget {
            int page = -1;
            double rect[4] = {0, 0, 0, 0};
        };
        std::vector<Widget> widgets;

        // The entry's text, or nullptr when the field has no such entry.
        const std::string* entry(std::string_view key) const;
    };

    FormFields() = default;
    explicit FormFields(std::vector<Field> fields);

    // Reads every named field of the file's AcroForm, in form order, parents
    // before their kids. A name that occurs twice keeps its first place and
    // the later field's entries. Loops in the field tree and kids that are
    // not dictionaries are skipped. A PDF without a form gives no fields.
    // With `with_widgets`, each field's widgets too (those of a name that
    // occurs twice joined). Throws PdfError naming the file when it cannot
    // be read.
    static FormFields read(const std::filesystem::path& path, bool with_widgets = false);

    const std::vector<Field>& in_form_order() const { return fields_; }
    bool empty() const { return fields_.empty(); }

    // The field of exactly this name, or nullptr.
    const Field* find(std::string_view name) const;

    // The fields whose names begin with `prefix`, in byte order of their
    // names; found through a sorted index, without scanning every name.
    std::vector<const Field*> with_prefix(std::string_view prefix) const;

  private:
    std::vector<Field> fields_;
    std::unordered_map<std::string, std::size_t> by_name_;
    std::vector<std::size_t> sorted_;  // field positions in byte order of names
};

}  // namespace pellinor
