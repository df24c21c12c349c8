/*
 * Builds the checklist panel and fills it from a package's mapping file. load reads the entries,
 * replaces the old boxes with one per entry in the same order, and unticks the ones the settings
 * name; from then on each toggle writes the unticked texts back. entries_ and boxes_ run in
 * parallel, and get_checkbox_filter_pages relies on that to turn ticks into entry texts.
 */
#include "checklist_section.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "batch/batch_run.h"
#include "support/installation.h"
#include "support/paths.h"

namespace {
// The entries a user unticked, per tax software: "unticked/Drake".
QString unticked_key(const QString& package) {
    return "unticked/" + package;
}
}  // namespace

ChecklistSection::ChecklistSection(KeptSettings& kept, QWidget* parent) : PanelSection(parent), kept_(kept) {
    add_label("Select which request items to include");
    auto* refresh = new QPushButton("Refresh &Items Checklist");
    refresh->setObjectName("button_generate_checkbox_list");
    place(refresh);
    connect(refresh, &QPushButton::clicked, this, &ChecklistSection::refresh_asked);

    frame_ = new QScrollArea;
    frame_->setObjectName("filtered_list_frame");
    frame_->setWidgetResizable(true);
    auto* boxes = new QWidget;
    boxes_layout_ = new QVBoxLayout(boxes);
    // Keeps a short list together at the top; otherwise the layout would spread the boxes over the
    // whole frame.
    boxes_layout_->setAlignment(Qt::AlignTop);
    frame_->setWidget(boxes);
    // Eight entries in view without scrolling the frame.
    const int entry_height = QCheckBox("X").sizeHint().height() + 10 + boxes_layout_->spacing();
    const QMargins margins = boxes_layout_->contentsMargins();
    frame_->setMinimumHeight(8 * entry_height + margins.top() + margins.bottom() + 2 * frame_->frameWidth());
    place(frame_);
    mapping_ = add_label("", 0, 10, 700);
    mapping_->setObjectName("label_mapping");

    auto* inspect = new QPushButton("Inspect an Organi&zer...");
    inspect->setObjectName("button_inspect");
    inspect->setToolTip(
        "Draw on one organizer's pages where each form label and value was looked for and what was found");
    place(inspect);
    connect(inspect, &QPushButton::clicked, this, &ChecklistSection::inspect_asked);
}

std::optional<std::string> ChecklistSection::load(pellinor::Package package, const QString& package_name) {
    if (!pellinor::package_info(package).has_reader()) {
        return pellinor::no_reader_message(pellinor::package_info(package));
    }
    std::optional<std::string> failure;
    try {
        const pellinor::MappingFile mapping = *pellinor::mapping_for(package);
        entries_ = pellinor::extract_keys_mappings_list(mapping);
        package_name_ = package_name;
        const std::filesystem::path file = pellinor::path_of(mapping.path());
        const QString path = QString::fromStdU16String(file.u16string());
        // The test for an empty folder comes first because a file path without a folder part has
        // an empty parent, which would otherwise equal an unset mapping folder.
        const bool own = !pellinor::user_mapping_folder().empty() &&
                         file.parent_path() == pellinor::user_mapping_folder();
        mapping_->setText(own ? "Mapping: your office's own file, " + path
                              : "Mapping: the bundled file for " + package_name);
        mapping_->setToolTip(path);
    } catch (const std::exception& e) {
        failure = e.what();  // the entries loaded last are shown again below
    }
    // No box's own handler rebuilds the list, so each can go at once.
    for (QCheckBox* box : boxes_) {
        delete box;
    }
    boxes_.clear();
    // Uses the member, not the parameter: after a failed read it still names the package whose
    // entries are shown again.
    const QStringList unticked = kept_.value(unticked_key(package_name_)).toStringList();
    for (const std::string& entry : entries_) {
        auto* box = new QCheckBox(QString::fromStdString(entry));
        // Set before toggled is connected. Otherwise restoring one box would overwrite the kept
        // list with just the boxes built so far.
        box->setChecked(!unticked.contains(box->text()));
        box->setContentsMargins(0, 5, 0, 5);
        boxes_layout_->addWidget(box);
        boxes_.push_back(box);
        connect(box, &QCheckBox::toggled, this, &ChecklistSection::keep_unticked);
    }
    return failure;
}

// Rewrites the whole list for the package at each toggle. Since it holds the unticked texts, an
// entry that is new in the mapping file starts ticked.
void ChecklistSection::keep_unticked() const {
    QStringList unticked;
    for (QCheckBox* box : boxes_) {
        if (!box->isChecked()) {
            unticked << box->text();
        }
    }
    // The name is empty until a first load succeeds.
    if (!package_name_.isEmpty()) {
        kept_.setValue(unticked_key(package_name_), unticked);
    }
}

// With entries A, B and C and B unticked, this returns A and C; with nothing ticked it returns an
// empty list.
std::vector<std::string> ChecklistSection::get_checkbox_filter_pages() const {
    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < boxes_.size() && i < entries_.size(); ++i) {
        if (boxes_[i]->isChecked()) {
            ticked.push_back(entries_[i]);
        }
    }
    return ticked;
}
