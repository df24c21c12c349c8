#include "app_organizers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <filesystem>
#include <stdexcept>

#include "FileDialogs.h"
#include "batch/package_recognition.h"
#include "batch/packages.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"

using pellinor::Emphasis;

namespace {

const QString instructions = QStringLiteral(
    "\nWelcome to the Quorvane Pellinor.\n"
    "This program will harvest data from PDF organizers in a specified folder.\n"
    "It will save the list in the same folder as an Excel file called \"Document Request List\" and the time "
    "(see the options below).\n"
    "If you have any issues, please submit a ticket by going to our website.\n\n");

const QString output_options = QStringLiteral(
    "Output Options:\n\n"
    "        One line per document will create a single row. Useful for databases style view.\n\n"
    "        One line per organizer will create a single row for each organizer. \n"
    "        All documents will be in one cell with new lines separating each. Useful for mail merge.\n"
    "        Note: If client's documents exceeds 255 characters in a cell, Word mail merge has problems with "
    "this.\n"
    "        The row with 255+ characters needs to be the first row to make Word mail merge recognize the "
    "the high "
    "character count.");

const QString file_type_text = QStringLiteral("\nOutput File Type:\n\nSelect the file type for the output.");

const QString extra_sheets_text = QStringLiteral(
    "Extra Sheets:\n"
    "        Select an Excel file and add its sheets to the output. Primarily used with the Separate Excel "
    "Files By "
    "Each Client option.\n");

const QString name_override_text = QStringLiteral(
    "Document File Name Override:\n"
    "        All generated files default start with \"Document Request List\".\n"
    "        Override \"Document Request List\" here.\n"
    "        Illegal characters will be replaces with an underscore: <>:\"/\\|?*.\n");

const QString timestamp_text = QStringLiteral(
    "Include Timestamp:\n"
    "        To include the timestamp in the output file name, check this box.\n");

const QString suppress_text = QStringLiteral(
    "Suppress Document Label:\n"
    "        To suppress the document label in the output cell, check this box.\n"
    "        For example, \"W-2: ABC Corp\" will become \"ABC Corp\".        \n");

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A native path as the toolkit takes it.
QString native(const std::string& path) {
    return QString::fromStdU16String(pellinor::path_of(path).u16string());
}

// The keys of the kept settings.
namespace key {
const QString package = "package";
const QString tax_year = "tax_year";
const QString folder = "folder";
const QString layout = "layout";
const QString file_type = "file_type";
const QString extra_sheets = "extra_sheets";
const QString name_override = "name_override";
const QString timestamp = "timestamp";
const QString suppress_labels = "suppress_labels";
const QString bold_labels = "bold_labels";
const QString support_log = "support_log";
const QString run_report = "run_report";
// The entries a user unticked, per tax software: "unticked/Drake".
QString unticked(const QString& package) {
    return "unticked/" + package;
}
}  // namespace key

// The input rules of the window: an option box or the tax year box takes
// the mouse wheel only when it has the keyboard focus (clicked or tabbed
// into), so that rolling the wheel over the panel scrolls it and changes no
// choice; Enter (or Return) presses the focused button.
class InputRules : public QObject {
  public:
    using QObject::QObject;

    // Makes `box` a box the wheel reaches only through the focus.
    void guard_wheel(QWidget* box) {
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
    }
    void press_on_enter(QPushButton* button) { button->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Wheel && !widget->hasFocus()) {
            event->ignore();  // the panel behind it scrolls
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int pressed = static_cast<QKeyEvent*>(event)->key();
            auto* button = qobject_cast<QPushButton*>(widget);
            if (button && (pressed == Qt::Key_Return || pressed == Qt::Key_Enter)) {
                button->click();
                return true;
            }
        }
        return false;
    }
};

// The status line in the pinned controls: as tall as its text, up to
// `most_lines` lines; a longer message (the files that failed) scrolls.
class StatusArea : public QScrollArea {
  public:
    StatusArea(QLabel* label, int most_lines) : label_(label) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setWidget(label);
        most_height_ = most_lines * label->fontMetrics().lineSpacing() + 2 * label->margin() + 4;
    }
    QSize sizeHint() const override {
        const int width = viewport()->width() > 0 ? viewport()->width() : label_->sizeHint().width();
        return {QScrollArea::sizeHint().width(), std::min(label_->heightForWidth(width), most_height_)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // A new width asks the layout for a new height (as a new text does).
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }

  private:
    QLabel* label_;
    int most_height_ = 0;
};

}  // namespace

app_organizers::app_organizers(QWidget* parent, pellinor::SupportLog support_log)
    : QWidget(parent),
      opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      support_log_(std::move(support_log)),
      start_folder_(std::filesystem::current_path()) {
    dark_ = palette().color(QPalette::Window).lightness() < 128;
    setAcceptDrops(true);
    // The report box starts ticked, unlike the command line's --report.
    settings_.update([](pellinor::RunSettingsValues& v) { v.write_run_report = true; });

    column_ = new QWidget;
    grid_ = new QGridLayout(column_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    grid_->setColumnStretch(0, 1);
    options_area = new QScrollArea;
    options_area->setWidgetResizable(true);
    options_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    options_area->setFrameShape(QFrame::NoFrame);
    options_area->setWidget(column_);

    build_header();
    build_package_choice();
    build_layout_choice();
    build_checklist();
    build_file_type_choice();
    build_extra_sheets_choice();
    build_name_options();
    build_label_options();
    build_log_and_report_boxes();
    grid_->setRowStretch(next_row_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(options_area, 1);
    layout->addWidget(build_run_controls(), 0);

    auto* rules = new InputRules(this);
    for (QWidget* box : std::initializer_list<QWidget*>{combo_tax_software, spin_tax_year,
                                                        combo_output_format, combo_output_file_type}) {
        rules->guard_wheel(box);
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        rules->press_on_enter(button);
    }
    restore_kept_choices();
}

app_organizers::~app_organizers() {
    stop_run();
}

void app_organizers::build_header() {
    const QString logo_path =
        QString::fromStdU16String(pellinor::resource_path("assets/QVN-Logo-V2-transparency.png").u16string());
    QPixmap logo(logo_path);
    if (logo.isNull()) {
        throw std::runtime_error("The logo " + logo_path.toStdString() + " is missing or cannot be read");
    }
    auto* logo_label = new QLabel;
    logo_label->setPixmap(logo.scaled(600, 214, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    place(logo_label);

    add_label(instructions);
    if (pellinor::root_level() == spdlog::level::debug) {
        QLabel* debug = add_label(
            "Debug logging is on (started with -log debug): every page is dumped into the organizer folder. "
            "Start without -log debug for everyday use.");
        debug->setStyleSheet("background-color: " + colour(red) + ";");
    }
}

void app_organizers::build_package_choice() {
    combo_tax_software = new QComboBox;
    for (const pellinor::PackageInfo& p : pellinor::packages()) {
        combo_tax_software->addItem(q(p.name));
    }
    place(combo_tax_software);
    bind(combo_tax_software, key::package, text_setting(&pellinor::RunSettingsValues::package));
    connect(combo_tax_software, &QComboBox::currentTextChanged, this,
            &app_organizers::build_checkbox_filters_pages);

    auto* tax_year = new QWidget;
    auto* tax_year_row = new QHBoxLayout(tax_year);
    tax_year_row->setContentsMargins(0, 0, 0, 0);
    auto* tax_year_label = new QLabel("Tax &year:");
    tax_year_row->addWidget(tax_year_label);
    spin_tax_year = new QSpinBox;
    spin_tax_year->setRange(2000, 2099);
    spin_tax_year->setValue(std::stoi(settings_.read().year_version));
    tax_year_label->setBuddy(spin_tax_year);
    tax_year_row->addWidget(spin_tax_year);
    tax_year_row->addStretch(1);
    place(tax_year);
    connect(spin_tax_year, &QSpinBox::valueChanged, this, [this](int year) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.year_version = std::to_string(year); });
        kept_.setValue(key::tax_year, year);
    });

    button_path_to_organizers = new QPushButton("Set path to &organizers");
    place(button_path_to_organizers);
    connect(button_path_to_organizers, &QPushButton::clicked, this, &app_organizers::set_path_to_organizers);

    label_organizer_location = add_label("No folder selected", 10, 0, 700);
    label_recognised = add_label("", 0, 10, 700);
}

void app_organizers::build_layout_choice() {
    add_label(output_options);
    combo_output_format = new QComboBox;
    combo_output_format->addItems({pellinor::layout_one_line_per_entry,
                                   pellinor::layout_one_line_per_organizer, pellinor::layout_separate_files});
    place(combo_output_format);
    bind(combo_output_format, key::layout, text_setting(&pellinor::RunSettingsValues::output_format));
}

void app_organizers::build_checklist() {
    add_label("Select which request items to include");
    button_generate_checkbox_list = new QPushButton("Refresh &Items Checklist");
    place(button_generate_checkbox_list);
    connect(button_generate_checkbox_list, &QPushButton::clicked, this,
            &app_organizers::build_checkbox_filters_pages);

    filtered_list_frame = new QScrollArea;
    filtered_list_frame->setWidgetResizable(true);
    auto* checklist = new QWidget;
    checklist_layout_ = new QVBoxLayout(checklist);
    checklist_layout_->setAlignment(Qt::AlignTop);
    filtered_list_frame->setWidget(checklist);
    // Eight entries in view without scrolling the frame.
    const int entry_height = QCheckBox("X").sizeHint().height() + 10 + checklist_layout_->spacing();
    const QMargins margins = checklist_layout_->contentsMargins();
    filtered_list_frame->setMinimumHeight(8 * entry_height + margins.top() + margins.bottom() +
                                          2 * filtered_list_frame->frameWidth());
    place(filtered_list_frame);
    label_mapping = add_label("", 0, 10, 700);

    button_inspect = new QPushButton("Inspec&t an Organizer...");
    button_inspect->setToolTip(
        "Draw on one organizer's pages where each form label and value was looked for and what was found");
    place(button_inspect);
    connect(button_inspect, &QPushButton::clicked, this, &app_organizers::inspect_organizer);
}

void app_organizers::build_file_type_choice() {
    add_label(file_type_text);
    combo_output_file_type = new QComboBox;
    combo_output_file_type->addItems({"xlsx", "csv"});
    place(combo_output_file_type);
    bind(combo_output_file_type, key::file_type, text_setting(&pellinor::RunSettingsValues::file_type));
}

void app_organizers::build_extra_sheets_choice() {
    add_label(extra_sheets_text);
    button_attached_extra_sheets = new QPushButton("Set path to e&xtra sheets");
    place(button_attached_extra_sheets);
    connect(button_attached_extra_sheets, &QPushButton::clicked, this,
            &app_organizers::set_path_to_extra_sheets);
    label_extra_sheets_location = add_label("No file selected", 10, 10, 700);
}

void app_organizers::build_name_options() {
    add_label(name_override_text, 10, 0);
    document_file_name_override = new QLineEdit;
    document_file_name_override->setPlaceholderText("Document Request List");
    place(document_file_name_override, 0, 10);
    connect(document_file_name_override, &QLineEdit::textChanged, this, [this](const QString& text) {
        text_setting (&pellinor::RunSettingsValues::name_override)(text);
        kept_.setValue(key::name_override, text);
    });

    add_label(timestamp_text, 10, 0);
    timestamp_checkbox = new QCheckBox("Timestamp in File Name");
    timestamp_checkbox->setChecked(true);
    place(timestamp_checkbox, 0, 10);
    bind(timestamp_checkbox, key::timestamp, setting(&pellinor::RunSettingsValues::timestamp));
}

void app_organizers::build_label_options() {
    add_label(suppress_text, 10, 0);
    suppress_doc_label_checkbox = new QCheckBox("Suppress Document Label");
    place(suppress_doc_label_checkbox, 0, 10);
    bind(suppress_doc_label_checkbox, key::suppress_labels,
         setting(&pellinor::RunSettingsValues::suppress_doc_label));
    bold_doc_label_checkbox = new QCheckBox("Bold Document Label");
    place(bold_doc_label_checkbox, 0, 10);
    bind(bold_doc_label_checkbox, key::bold_labels, setting(&pellinor::RunSettingsValues::bold_doc_label));
}

void app_organizers::build_log_and_report_boxes() {
    debug_checkbox = new QCheckBox("Create Logs for Support");
    place(debug_checkbox);
    report_checkbox = new QCheckBox("Write Run Report");
    report_checkbox->setChecked(true);
    place(report_checkbox);
    bind(report_checkbox, key::run_report, setting(&pellinor::RunSettingsValues::write_run_report));

    button_reset = new QPushButton("Reset to &defaults");
    button_reset->setToolTip("Forget the folder and the choices kept from earlier starts");
    place(button_reset);
    connect(button_reset, &QPushButton::clicked, this, &app_organizers::reset_to_defaults);
}

QWidget* app_organizers::build_run_controls() {
    auto* controls = new QWidget;
    controls->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(controls);
    layout->setContentsMargins(20, 0, 20, 8);
    layout->setSpacing(6);
    auto* edge = new QFrame;  // where the scrolling options end
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    layout->addWidget(edge);

    button_process_organizers = new QPushButton("&Process Organizers");
    button_process_organizers->setEnabled(false);
    layout->addWidget(button_process_organizers);
    connect(button_process_organizers, &QPushButton::clicked, this,
            &app_organizers::start_handler_preparing_data);

    current_organizer = new QLabel;
    current_organizer->setTextFormat(Qt::PlainText);
    current_organizer->setWordWrap(true);
    current_organizer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_area_ = new StatusArea(current_organizer, 6);
    layout->addWidget(status_area_);

    progress = new QProgressBar;
    progress->setRange(0, 1);
    progress->setValue(0);
    progress->setFormat("%v of %m files");
    layout->addWidget(progress);
    run_summary = new QLabel;
    run_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(run_summary);

    auto* buttons = new QHBoxLayout;
    button_open_list = new QPushButton("Open &List");
    button_open_folder = new QPushButton("Open &Folder");
    button_open_report = new QPushButton("Open Run &Report");
    button_cancel = new QPushButton("&Cancel/Close App");
    for (QPushButton* b : {button_open_list, button_open_folder, button_open_report}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(button_cancel);
    layout->addLayout(buttons);
    connect(button_open_list, &QPushButton::clicked, this, &app_organizers::open_list);
    connect(button_open_folder, &QPushButton::clicked, this, &app_organizers::open_folder);
    connect(button_open_report, &QPushButton::clicked, this, &app_organizers::open_report);
    connect(button_cancel, &QPushButton::clicked, this, [this] { window()->close(); });

    closing_message = new QLabel;
    closing_message->setTextFormat(Qt::PlainText);
    closing_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(closing_message);
    return controls;
}

void app_organizers::restore_kept_choices() {
    if (kept_.contains(key::tax_year)) {
        spin_tax_year->setValue(kept_.value(key::tax_year).toInt());
    }
    if (const QString name = kept_.value(key::name_override).toString(); !name.isEmpty()) {
        document_file_name_override->setText(name);
    }
    const QString extra = kept_.value(key::extra_sheets).toString();
    if (!extra.isEmpty() && QFileInfo(extra).isFile()) {
        extra_sheets_ = extra.toStdString();
        settings_.update([&](pellinor::RunSettingsValues& v) { v.extra_sheets = extra_sheets_; });
        label_extra_sheets_location->setText("Selected " + extra);
    }
    const QString folder = kept_.value(key::folder).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        choose_folder(folder, false);
    }
    // Last, so that a kept support log starts in the kept folder.
    bind(debug_checkbox, key::support_log, [this](bool) { handler_configure_logger(); });
}

void app_organizers::bind(QCheckBox* box, const QString& key, const std::function<void(bool)>& apply) {
    connect(box, &QCheckBox::toggled, this, [this, key, apply](bool on) {
        apply(on);
        kept_.setValue(key, on);
    });
    if (kept_.contains(key)) {
        box->setChecked(kept_.value(key).toBool());
    }
}

void app_organizers::bind(QComboBox* combo, const QString& key,
                          const std::function<void(const QString&)>& apply) {
    apply(combo->currentText());
    connect(combo, &QComboBox::currentTextChanged, this, [this, key, apply](const QString& text) {
        apply(text);
        kept_.setValue(key, text);
    });
    if (const QString kept = kept_.value(key).toString(); combo->findText(kept) >= 0) {
        combo->setCurrentText(kept);
    }
}

template <typename T>
std::function<void(T)> app_organizers::setting(T pellinor::RunSettingsValues::*member) {
    return [this, member](T value) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.*member = value; });
    };
}

std::function<void(const QString&)> app_organizers::text_setting(
    std::string pellinor::RunSettingsValues::*member) {
    return [this, member](const QString& text) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.*member = text.toStdString(); });
    };
}

void app_organizers::place(QWidget* widget, int above, int below) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(20, above, 20, below);
    // A widget narrower than the column (a label that wraps at 700 pixels)
    // keeps to the left edge.
    layout->addWidget(widget, 1);
    layout->addStretch(0);
    grid_->addWidget(holder, next_row_++, 0);
}

QLabel* app_organizers::add_label(const QString& text, int above, int below, int wrap_width) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (wrap_width > 0) {
        label->setMaximumWidth(wrap_width);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(label, above, below);
    return label;
}

QString app_organizers::colour(const Colours& c) const {
    return dark_ ? c.dark : c.light;
}

QString app_organizers::background(Emphasis emphasis) const {
    switch (emphasis) {
        case Emphasis::strong:
            return "background-color: " + colour(green) + ";";
        case Emphasis::error:
            return "background-color: " + colour(red) + ";";
        case Emphasis::neutral:
            break;
    }
    return "background-color: transparent;";
}

template <typename Change>
void app_organizers::on_window_thread(Change change) {
    QMetaObject::invokeMethod(this, std::move(change), Qt::QueuedConnection);
}

void app_organizers::set_path_to_organizers() {
    const QString choice = FileDialogs::existing_directory(this, "Set path to organizers");
    pellinor::root_logger().info("Folder selected: {}", choice.toStdString());
    if (choice.isEmpty()) {
        button_process_organizers->setEnabled(false);
        return;
    }
    choose_folder(choice);
}

bool app_organizers::choose_folder(const QString& choice, bool select_recognised) {
    const std::string folder = choice.toStdString() + "/";
    organizer_location_ = folder;
    settings_.update([&](pellinor::RunSettingsValues& v) { v.organizer_location = folder; });
    std::vector<std::string> files;  // as the run lists them: regular files only
    try {
        files = pellinor::BatchRun::list_pdf_files(folder);
    } catch (const pellinor::UserError& e) {
        update_current_message(e.what(), Emphasis::error);
        return false;
    }
    const pellinor::FolderRecognition recognised = pellinor::recognise_folder(folder, files);
    if (recognised.package && select_recognised) {
        show_package(*recognised.package);
    }
    if (!build_checkbox_filters_pages()) {
        return false;  // shown in the status line; the labels and the button stay as they were
    }
    label_organizer_location->setText(QString("Found %1 PDFs at %2").arg(files.size()).arg(q(folder)));
    if (files.empty()) {
        label_recognised->clear();
    } else if (recognised.package) {
        label_recognised->setText(q(recognised.line()));
    } else {
        label_recognised->setText(q("Not recognised as the organizers of one tax software (" +
                                    recognised.counts_text() + "): choose it above."));
    }
    button_process_organizers->setEnabled(true);
    kept_.setValue(key::folder, choice);
    return true;
}

void app_organizers::show_package(pellinor::Package package) {
    const QString name = q(pellinor::package_info(package).name);
    const QSignalBlocker quiet(combo_tax_software);
    combo_tax_software->setCurrentText(name);
    settings_.update([&](pellinor::RunSettingsValues& v) { v.package = name.toStdString(); });
    kept_.setValue(key::package, name);
}

bool app_organizers::build_checkbox_filters_pages() {
    const auto package = pellinor::package_from_name(combo_tax_software->currentText().toStdString());
    std::optional<std::vector<std::string>> entries;
    try {
        if (const auto mapping = pellinor::mapping_for(package.value_or(pellinor::Package::gosystem))) {
            entries = pellinor::extract_keys_mappings_list(*mapping);
            label_mapping->setText("Mapping: " + q(pellinor::shown_text(mapping->path())));
        }
    } catch (const std::exception& e) {
        // The entries loaded last are shown again below.
        update_current_message(e.what(), Emphasis::error);
    }
    if (!entries && package == pellinor::Package::gosystem) {
        update_current_message(pellinor::BatchRun::gosystem_message, Emphasis::error);
        return false;
    }
    // No box's own handler rebuilds the list, so each can go at once.
    for (QCheckBox* box : filtered_checkbox_list) {
        delete box;
    }
    filtered_checkbox_list.clear();
    if (entries) {
        checkbox_list_ = std::move(*entries);
        checklist_package_ = combo_tax_software->currentText();
    }
    const QStringList unticked = kept_.value(key::unticked(checklist_package_)).toStringList();
    for (const std::string& entry : checkbox_list_) {
        auto* box = new QCheckBox(q(entry));
        box->setChecked(!unticked.contains(q(entry)));
        box->setContentsMargins(0, 5, 0, 5);
        checklist_layout_->addWidget(box);
        filtered_checkbox_list.push_back(box);
        connect(box, &QCheckBox::toggled, this, &app_organizers::update_ticked_entries);
    }
    update_ticked_entries();
    return entries.has_value();
}

void app_organizers::update_ticked_entries() {
    const std::vector<std::string> ticked = get_checkbox_filter_pages();
    settings_.update([&](pellinor::RunSettingsValues& v) { v.ticked_entries = ticked; });
    QStringList unticked;
    for (QCheckBox* box : filtered_checkbox_list) {
        if (!box->isChecked()) {
            unticked << box->text();
        }
    }
    if (!checklist_package_.isEmpty()) {
        kept_.setValue(key::unticked(checklist_package_), unticked);
    }
}

std::vector<std::string> app_organizers::get_checkbox_filter_pages() const {
    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < filtered_checkbox_list.size() && i < checkbox_list_.size(); ++i) {
        if (filtered_checkbox_list[i]->isChecked()) {
            ticked.push_back(checkbox_list_[i]);
        }
    }
    return ticked;
}

void app_organizers::set_path_to_extra_sheets() {
    const QString path = FileDialogs::open_file(this, "Set path to extra sheets", "Excel workbooks (*.xlsx)");
    pellinor::root_logger().info("File selected: {}", path.toStdString());
    // Cancelling keeps the earlier choice, so the label always names what is used.
    if (path.isEmpty()) {
        return;
    }
    extra_sheets_ = path.toStdString();
    settings_.update([&](pellinor::RunSettingsValues& v) { v.extra_sheets = extra_sheets_; });
    label_extra_sheets_location->setText("Selected " + path);
    kept_.setValue(key::extra_sheets, path);
}

void app_organizers::handler_configure_logger() {
    if (!debug_checkbox->isChecked()) {
        support_log_.stop();
        return;
    }
    try {
        const std::filesystem::path folder =
            organizer_location_ ? pellinor::path_of(*organizer_location_) : start_folder_;
        support_log_.start(folder, settings_.read().year_version);
    } catch (const std::exception& e) {
        pellinor::root_logger().error("{}", e.what());
        update_current_message(e.what(), Emphasis::error);
    }
}

void app_organizers::start_handler_preparing_data() {
    start_run(settings_);
}

void app_organizers::inspect_organizer() {
    const QString pdf = FileDialogs::open_file(this, "Inspect an Organizer", "PDF files (*.pdf)");
    pellinor::root_logger().info("File selected: {}", pdf.toStdString());
    if (pdf.isEmpty()) {
        return;
    }
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath("Quorvane Pellinor inspections");
    QDir().mkpath(folder);
    const QFileInfo file(pdf);
    inspection_settings_.update([&](pellinor::RunSettingsValues& v) {
        v = settings_.read();
        v.kind = pellinor::RunKind::inspection;
        v.organizer_location = file.absolutePath().toStdString() + "/";
        v.only_file = file.fileName().toStdString();
        v.inspection_folder = folder.toStdString();
    });
    start_run(inspection_settings_);
}

void app_organizers::start_run(const pellinor::RunSettings& settings) {
    if (worker_.joinable()) {
        worker_.join();
    }
    run_ = std::make_unique<pellinor::BatchRun>(settings, *this);
    // The run disables the buttons itself; doing it here as well keeps a
    // second press from reaching this handler before the worker starts.
    button_process_organizers->setEnabled(false);
    button_path_to_organizers->setEnabled(false);
    button_inspect->setEnabled(false);
    const pellinor::RunSettingsValues values = settings.read();
    if (values.kind == pellinor::RunKind::list) {
        // The summary and the results of the run before do not stand beside this one.
        run_summary->clear();
        run_summary->setStyleSheet("");
        set_result_buttons_enabled(false, false, false);
        run_folder_ = values.organizer_location;
    }
    emit reading(q(values.organizer_location + values.only_file));
    worker_ = std::thread([this, run = run_.get(), kind = values.kind] {
        run->handler_preparing_data();
        on_window_thread([this, outcome = run->outcome(), kind] { show_outcome(outcome, kind); });
    });
}

void app_organizers::show_outcome(const pellinor::RunOutcome& outcome, pellinor::RunKind kind) {
    emit reading("");
    if (kind == pellinor::RunKind::inspection) {
        if (!outcome.written.empty()) {
            open(outcome.written.front());
        }
        return;
    }
    last_outcome_ = outcome;
    const bool wrote = !outcome.written.empty() || outcome.report_written;
    set_result_buttons_enabled(!outcome.written.empty(), wrote, outcome.report_written.has_value());
}

void app_organizers::set_result_buttons_enabled(bool list, bool folder, bool report) {
    button_open_list->setEnabled(list);
    button_open_folder->setEnabled(folder);
    button_open_report->setEnabled(report);
}

void app_organizers::open_list() {
    if (!last_outcome_.written.empty()) {
        open(last_outcome_.written.front());
    }
}

void app_organizers::open_folder() {
    open(run_folder_);
}

void app_organizers::open_report() {
    if (last_outcome_.report_written) {
        open(*last_outcome_.report_written);
    }
}

void app_organizers::open(const std::string& path) {
    const std::string shown = pellinor::shown_text(path);
    pellinor::root_logger().info("Opening {}", shown);
    if (!opener(QUrl::fromLocalFile(native(path)))) {
        update_current_message("Cannot open " + shown + ": no program on this computer opens it.",
                               Emphasis::error);
    }
}

void app_organizers::reset_to_defaults() {
    debug_checkbox->setChecked(false);
    kept_.clear();
    kept_.sync();
    emit reset_requested();
}

std::optional<QString> app_organizers::dropped_folder(const QDropEvent& event) {
    const QList<QUrl> urls = event.mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    const QFileInfo dropped(urls.front().toLocalFile());
    if (dropped.isDir()) {
        return dropped.absoluteFilePath();
    }
    if (dropped.isFile() && dropped.suffix().compare("pdf", Qt::CaseInsensitive) == 0) {
        return dropped.absolutePath();
    }
    return std::nullopt;
}

void app_organizers::dragEnterEvent(QDragEnterEvent* event) {
    if (button_path_to_organizers->isEnabled() && dropped_folder(*event)) {
        event->acceptProposedAction();
    }
}

void app_organizers::dropEvent(QDropEvent* event) {
    const std::optional<QString> folder = dropped_folder(*event);
    if (!folder || !button_path_to_organizers->isEnabled()) {
        return;
    }
    event->acceptProposedAction();
    pellinor::root_logger().info("Folder selected: {}", folder->toStdString());
    choose_folder(*folder);
}

void app_organizers::stop_run() {
    if (run_) {
        run_->request_stop();
    }
    wait_for_run();
}

void app_organizers::wait_for_run() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool app_organizers::run_under_way() const {
    return worker_.joinable() && !button_path_to_organizers->isEnabled();
}

void app_organizers::set_text(const std::string& text) {
    on_window_thread([this, text = q(text)] {
        current_organizer->setText(text);
        status_area_->updateGeometry();
        current_organizer->repaint();
    });
}

void app_organizers::show_message(const std::string& message, Emphasis toggle) {
    on_window_thread([this, message = q(message), toggle] {
        current_organizer->setText(message);
        status_area_->updateGeometry();
        current_organizer->setStyleSheet(background(toggle));
        current_organizer->repaint();
    });
}

void app_organizers::set_closing_message(const std::string& text) {
    // The blank lines around the text would only take room from the options.
    on_window_thread([this, text = q(text).trimmed()] { closing_message->setText(text); });
}

void app_organizers::set_run_buttons_enabled(bool enabled) {
    on_window_thread([this, enabled] {
        // An inspection may run before any folder was chosen.
        button_process_organizers->setEnabled(enabled && organizer_location_);
        button_path_to_organizers->setEnabled(enabled);
        button_inspect->setEnabled(enabled);
    });
}

void app_organizers::show_run_summary(const std::string& line, Emphasis emphasis) {
    on_window_thread([this, line = q(line), emphasis] {
        run_summary->setText(line);
        run_summary->setStyleSheet(background(emphasis));
    });
}

void app_organizers::set_progress(int done, int total) {
    on_window_thread([this, done, total] {
        progress->setRange(0, std::max(total, 1));
        progress->setValue(done);
    });
}
