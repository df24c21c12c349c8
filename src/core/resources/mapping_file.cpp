#include "resources/mapping_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/paths.h"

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

std::optional<std::string> text_member(const Json& object, const char* member, const MappingPlace& place) {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        wrong_type(place, member, *it, "text");
    }
    return it->get<std::string>();
}

// Text, or a number kept as its decimal text (field and section numbers).
std::optional<std::string> id_member(const Json& object, const char* member, const MappingPlace& place) {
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
    wrong_type(place, member, *it, "text or a number");
}

std::optional<double> number_member(const Json& object, const char* member, const MappingPlace& place) {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_number()) {
        wrong_type(place, member, *it, "a number");
    }
    return it->get<double>();
}

BBox read_box(const Json& object, const MappingPlace& place, std::string_view where) {
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const auto it = object.find(box_members[i]);
        const std::string member = std::string(where) + std::string(box_members[i]);
        if (it == object.end()) {
            fail_mapping(place, member, "is missing");
        }
        if (!it->is_number()) {
            wrong_type(place, member, *it, "a number");
        }
        v[i] = it->get<double>();
    }
    return {v[0], v[1], v[2], v[3]};
}

MappingField read_field(const Json& j, std::size_t index, const std::shared_ptr<const MappingPlace>& place) {
    if (!j.is_object()) {
        wrong_type(*place, "fields[" + std::to_string(index) + "]", j, "an object");
    }
    MappingField f;
    f.place = place;
    f.field_name = text_member(j, "field_name", *place);
    f.field_type = text_member(j, "field_type", *place);
    f.field_id = id_member(j, "field_id", *place);
    f.section_id = id_member(j, "section_id", *place);
    f.group_id = number_member(j, "group_id", *place);
    if (const auto label = j.find("Label"); label != j.end()) {
        if (!label->is_object()) {
            wrong_type(*place, "Label", *label, "an object");
        }
        f.box = read_box(*label, *place, "Label.");
    } else if (j.contains(box_members[0]) || j.contains(box_members[1]) || j.contains(box_members[2]) ||
               j.contains(box_members[3])) {
        f.box = read_box(j, *place, "");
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
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann's text starts with "[json.exception.parse_error.101] "; keep what follows.
        std::string what = e.what();
        const std::size_t cut = what.find("] ");
        fail_mapping(file_place, "",
                     "not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
    }
    if (!root.is_object()) {
        fail_mapping(file_place, "", "the file must hold one JSON object, not " + type_name(root));
    }
    MappingFile file;
    file.path_ = file_name;
    for (const auto& [key, value] : root.items()) {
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
