#include "resources/mapping_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view box_members[] = {"bbox_x0", "bbox_top", "bbox_x1", "bbox_bottom"};

std::string type_name(const Json& j) {
    if (j.is_string()) {
        return "text";
    }
    if (j.is_boolean()) {
        return "true or false";
    }
    if (j.is_number()) {
        return "a number";
    }
    if (j.is_array()) {
        return "a list";
    }
    if (j.is_object()) {
        return "an object";
    }
    return "null";
}

[[noreturn]] void wrong_type(const MappingPlace& place, std::string_view member, const Json& value,
                             std::string_view expected) {
    fail_mapping(place, member, "must be " + std::string(expected) + ", not " + type_name(value));
}

// "fields[2].field_name" of "fields[2]" and "field_name"; the member alone
// for a member of the form.
std::string member_path(const std::string& where, const char* member) {
    return where.empty() ? std::string(member) : where + "." + member;
}

std::optional<std::string> text_member(const Json& object, const char* member, const MappingPlace& place,
                                       const std::string& where = "") {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        wrong_type(place, member_path(where, member), *it, "text");
    }
    return it->get<std::string>();
}

// Text, or a number kept as its decimal text (field and section numbers).
std::optional<std::string> id_member(const Json& object, const char* member, const MappingPlace& place,
                                     const std::string& where) {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    if (it->is_number()) {
        return it->dump();
    }
    wrong_type(place, member_path(where, member), *it, "text or a number");
}

std::optional<double> number_member(const Json& object, const char* member, const MappingPlace& place,
                                    const std::string& where = "") {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number()) {
        wrong_type(place, member_path(where, member), *it, "a number");
    }
    return it->get<double>();
}

// A box's numbers are points from the page's top-left corner: none beyond
// the largest page a PDF may have (200 inches).
constexpr double largest_page = 14400;

std::string number_text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The box of `object` (its four bbox_ members), `where` naming it in
// messages ("fields[2].Label"). Throws MappingError for a member that is
// missing or no number, and for a box that no page holds: a number
// negative or beyond any page, left above right or top below bottom, or
// no room between them.
BBox read_box(const Json& object, const MappingPlace& place, const std::string& where,
              const std::optional<std::string>& field) {
    const std::string of_field = field ? " (the field \"" + text::shortened(*field) + "\")" : "";
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const auto it = object.find(box_members[i]);
        const std::string member = where + "." + std::string(box_members[i]);
        if (it == object.end()) {
            fail_mapping(place, member, "is missing");
        }
        if (!it->is_number()) {
            wrong_type(place, member, *it, "a number");
        }
        v[i] = it->get<double>();
        if (v[i] < 0 || v[i] > largest_page) {
            fail_mapping(place, member,
                         number_text(v[i]) + " is outside any page" + of_field +
                             ": a box is given in points from the page's top-left corner, from 0 to " +
                             number_text(largest_page));
        }
    }
    const BBox box{v[0], v[1], v[2], v[3]};
    auto refuse = [&](const char* low, double a, const char* high, double b, const char* what) {
        fail_mapping(place, where,
                     std::string("the box is ") + what + of_field + ": " + low + " is " + number_text(a) + " and " +
                         high + " is " + number_text(b) + " (" + low + " must be less than " + high + ")");
    };
    if (box.x0 >= box.x1) {
        refuse("bbox_x0", box.x0, "bbox_x1", box.x1, box.x0 > box.x1 ? "inverted" : "empty");
    }
    if (box.top >= box.bottom) {
        refuse("bbox_top", box.top, "bbox_bottom", box.bottom, box.top > box.bottom ? "inverted" : "empty");
    }
    return box;
}

MappingField read_field(const Json& j, std::size_t index, const std::shared_ptr<const MappingPlace>& place) {
    const std::string where = "fields[" + std::to_string(index) + "]";
    if (!j.is_object()) {
        wrong_type(*place, where, j, "an object");
    }
    MappingField f;
    f.place = place;
    f.field_name = text_member(j, "field_name", *place, where);
    f.field_type = text_member(j, "field_type", *place, where);
    f.field_id = id_member(j, "field_id", *place, where);
    f.section_id = id_member(j, "section_id", *place, where);
    f.group_id = number_member(j, "group_id", *place, where);
    if (const auto label = j.find("Label"); label != j.end()) {
        if (!label->is_object()) {
            wrong_type(*place, where + ".Label", *label, "an object");
        }
        f.box = read_box(*label, *place, where + ".Label", f.field_name);
    } else if (j.contains(box_members[0]) || j.contains(box_members[1]) || j.contains(box_members[2]) ||
               j.contains(box_members[3])) {
        f.box = read_box(j, *place, where, f.field_name);
    }
    return f;
}

MappingForm read_form(const std::string& file, const std::string& key, const Json& j,
                      std::string_view label_member) {
    auto place = std::make_shared<const MappingPlace>(MappingPlace{file, key});
    if (!j.is_object()) {
        fail_mapping(*place, "", "the form must be an object, not " + type_name(j));
    }
    MappingForm form;
    form.name = key;
    form.place = place;
    form.label = text_member(j, std::string(label_member).c_str(), *place);
    if (form.label && text::strip(*form.label).empty()) {
        fail_mapping(*place, label_member, "the label is empty: give the form's label as its pages print it");
    }
    if (const auto it = j.find("required"); it != j.end() && !it->is_null()) {
        if (!it->is_boolean()) {
            wrong_type(*place, "required", *it, "true or false");
        }
        form.required = it->get<bool>();
    }
    form.order = number_member(j, "order", *place);
    if (const auto it = j.find("fields"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) {
            wrong_type(*place, "fields", *it, "a list");
        }
        std::vector<MappingField> fields;
        for (std::size_t i = 0; i < it->size(); ++i) {
            fields.push_back(read_field((*it)[i], i, place));
        }
        form.fields = std::move(fields);
    }
    return form;
}


// The text of a mapping file is UTF-8 (a byte-order mark allowed); a file
// saved as UTF-16 or in another encoding is said to be such.
void require_utf8(std::string_view text, const MappingPlace& place) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
        text.find('\0') != std::string_view::npos) {
        fail_mapping(place, "", "the file is UTF-16 text, not UTF-8: save it as UTF-8 (in Notepad: Save As, "
                                "Encoding UTF-8)");
    }
    if (!text::is_valid_utf8(text)) {
        fail_mapping(place, "", "the file is not UTF-8 text (it holds bytes of another encoding): save it as "
                                "UTF-8");
    }
}

// Reads a mapping file's JSON event by event, so that its forms are taken
// in linear time however many there are (a JSON object that keeps its
// members' order looks each new member up among all before it), and a
// failure names the form and the member where it stands. A form that
// occurs twice keeps its first place and its last value.
class FormsReader final : public nlohmann::json_sax<Json> {
  public:
    explicit FormsReader(const MappingPlace& file) : file_(file) {}

    // The forms by name, in file order. Throws MappingError when the text
    // is not JSON or does not hold one object.
    std::vector<std::pair<std::string, Json>>& forms() {
        if (error_) {
            fail_mapping({file_.file, error_form_}, error_member_, *error_);
        }
        return forms_;
    }

    bool null() override { return value(Json()); }
    bool boolean(bool v) override { return value(Json(v)); }
    bool number_integer(number_integer_t v) override { return value(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
    bool string(string_t& v) override { return value(Json(std::move(v))); }
    bool binary(binary_t&) override { return value(Json()); }
    bool start_object(std::size_t) override {
        if (frames_.empty()) {
            frames_.push_back({nullptr, false, 0, ""});  // the file's object: its members are forms
            return true;
        }
        Json* object = place(Json::object());
        frames_.push_back({object, false, 0, ""});
        return true;
    }
    bool key(string_t& k) override {
        frames_.back().key = k;
        if (frames_.size() == 1) {
            const auto [at, added] = index_.emplace(k, forms_.size());
            if (added) {
                forms_.emplace_back(k, Json());
            }
            form_ = at->second;
        }
        return true;
    }
    bool end_object() override {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (frames_.empty()) {
            return root_is_not_an_object("a list");
        }
        Json* array = place(Json::array());
        frames_.push_back({array, true, 0, ""});
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // nlohmann's text starts with "[json.exception.parse_error.101] "; keep what follows.
        const std::string what = text::to_valid_utf8(e.what());
        const std::size_t cut = what.find("] ");
        const std::string reason = cut == std::string::npos ? what : what.substr(cut + 2);
        if (e.id == 406) {  // "number overflow parsing '1e400'": beyond what a double holds
            const std::size_t quote = reason.find('\'');
            fail_here("the number " + text::shortened(reason.substr(quote + 1, reason.size() - quote - 2), 40) +
                      " is too large");
        } else {
            fail_here("not valid JSON: " + text::shortened(reason, 200));
        }
        return false;
    }

  private:
    struct Frame {
        Json* container;  // null for the file's object
        bool array;
        std::size_t index;  // the next element's, in an array
        std::string key;    // the member being read, in an object
    };

    // Where the value now read goes: the form being read, a member of an
    // object or an element of an array.
    Json* place(Json v) {
        Frame& f = frames_.back();
        if (f.container == nullptr) {
            forms_[form_].second = std::move(v);
            return &forms_[form_].second;
        }
        if (f.array) {
            ++f.index;
            f.container->push_back(std::move(v));
            return &f.container->back();
        }
        Json& member = (*f.container)[f.key];
        member = std::move(v);
        return &member;
    }
    bool value(Json v) {
        if (frames_.empty()) {
            return root_is_not_an_object(type_name(v));
        }
        place(std::move(v));
        return true;
    }
    bool root_is_not_an_object(const std::string& type) {
        error_ = "the file must hold one JSON object, not " + type;
        return false;
    }
    // Keeps the failure with the form and the member being read.
    void fail_here(std::string reason) {
        error_ = std::move(reason);
        if (frames_.size() > 1) {
            error_form_ = forms_[form_].first;
            for (std::size_t i = 1; i < frames_.size(); ++i) {
                const Frame& f = frames_[i];
                if (!f.array && f.key.empty()) {
                    continue;
                }
                // An array's element being read is placed once it is a list or an object.
                const std::size_t element = i + 1 < frames_.size() ? f.index - 1 : f.index;
                error_member_ += f.array ? "[" + std::to_string(element) + "]"
                                         : (error_member_.empty() ? "" : ".") + f.key;
            }
        } else if (frames_.size() == 1) {
            error_form_ = frames_.front().key;
        }
    }

    const MappingPlace& file_;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::string, Json>> forms_;
    std::unordered_map<std::string, std::size_t> index_;
    std::size_t form_ = 0;
    std::optional<std::string> error_;
    std::string error_form_;
    std::string error_member_;
};

}  // namespace

void fail_mapping(const MappingPlace& place, std::string_view member, std::string_view problem) {
    std::string message = "Mapping file " + place.file;
    if (!place.form.empty()) {
        message += ", form '" + place.form + "'";
    }
    if (!member.empty()) {
        message += ", member '" + std::string(member) + "'";
    }
    throw MappingError(message + ": " + std::string(problem));
}

namespace {
template <typename T>
const T& required_member(const std::optional<T>& value, const std::shared_ptr<const MappingPlace>& place,
                         std::string_view member) {
    if (!value) {
        fail_mapping(place ? *place : MappingPlace{}, member, "is missing");
    }
    return *value;
}
}  // namespace

const std::string& MappingField::name() const {
    return required_member(field_name, place, "field_name");
}
const std::string& MappingField::type() const {
    return required_member(field_type, place, "field_type");
}
const std::string& MappingField::id() const {
    return required_member(field_id, place, "field_id");
}
const std::string& MappingField::section() const {
    return required_member(section_id, place, "section_id");
}
const BBox& MappingField::bbox() const {
    return required_member(box, place, "Label");
}

MappingFile MappingFile::load(const std::filesystem::path& path, std::string_view label_member) {
    const MappingPlace file_place{path_text(path), ""};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail_mapping(file_place, "",
                     std::filesystem::exists(path) ? "the file cannot be read" : "the file does not exist");
    }
    std::ostringstream content;
    content << in.rdbuf();
    return parse(content.str(), path_text(path), label_member);
}

MappingFile MappingFile::parse(std::string_view text, const std::string& file_name,
                               std::string_view label_member) {
    const MappingPlace file_place{file_name, ""};
    require_utf8(text, file_place);
    FormsReader reader(file_place);
    Json::sax_parse(text, &reader);
    MappingFile file;
    file.path_ = file_name;
    for (auto& [key, value] : reader.forms()) {
        file.forms_.push_back(read_form(file.path_, key, value, label_member));
    }
    return file;
}

const MappingForm* MappingFile::first_with_label(std::string_view label) const {
    for (const MappingForm& form : forms_) {
        if (form.label && *form.label == label) {
            return &form;
        }
    }
    return nullptr;
}

const MappingForm* MappingFile::find(std::string_view name) const {
    for (const MappingForm& form : forms_) {
        if (form.name == name) {
            return &form;
        }
    }
    return nullptr;
}

bool MappingFile::required(std::string_view label) const {
    for (const MappingForm& form : forms_) {
        if (form.label && *form.label == label && form.required.value_or(false)) {
            return true;
        }
    }
    return false;
}

const std::vector<MappingField>& MappingFile::fields_of(std::string_view form_name) const {
    const MappingForm* form = find(form_name);
    if (form == nullptr) {
        fail_mapping({path_, std::string(form_name)}, "", "the form is missing");
    }
    if (!form->fields) {
        fail_mapping(*form->place, "fields", "is missing");
    }
    return *form->fields;
}

}  // namespace pellinor
