#include "app_organizers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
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

}  // namespace

app_organizers::app_organizers(QWidget* parent, pellinor::SupportLog support_log)
    : QScrollArea(parent),
      support_log_(std::move(support_log)),
      start_folder_(std::filesystem::current_path()) {
    dark_ = palette().color(QPalette::Window).lightness() < 128;
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet("QScrollArea { background: transparent; }");
    column_ = new QWidget;
    grid_ = new QGridLayout(column_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    grid_->setColumnStretch(0, 1);
    setWidget(column_);

    // 1. The logo.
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
            "Start "
            "without -log debug for everyday use.");
        debug->setStyleSheet("background-color: " + colour(red) + ";");
    }

    combo_tax_software = new QComboBox;
    for (const pellinor::PackageInfo& p : pellinor::packages()) {
        combo_tax_software->addItem(q(p.name));
    }
    place(combo_tax_software);
    connect(combo_tax_software, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.package = text.toStdString(); });
        build_checkbox_filters_pages();
    });

    auto* tax_year = new QWidget;
    auto* tax_year_row = new QHBoxLayout(tax_year);
    tax_year_row->setContentsMargins(0, 0, 0, 0);
    tax_year_row->addWidget(new QLabel("Tax year:"));
    spin_tax_year = new QSpinBox;
    spin_tax_year->setRange(2000, 2099);
    spin_tax_year->setValue(std::stoi(settings_.read().year_version));
    tax_year_row->addWidget(spin_tax_year);
    tax_year_row->addStretch(1);
    place(tax_year);
    connect(spin_tax_year, &QSpinBox::valueChanged, this, [this](int year) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.year_version = std::to_string(year); });
    });

    button_path_to_organizers = new QPushButton("Set path to organizers");
    place(button_path_to_organizers);
    connect(button_path_to_organizers, &QPushButton::clicked, this, &app_organizers::set_path_to_organizers);

    label_organizer_location = add_label("No folder selected", 10, 0, 700);
    label_recognised = add_label("", 0, 10, 700);

    add_label(output_options);
    combo_output_format = new QComboBox;
    combo_output_format->addItems({pellinor::layout_one_line_per_entry,
                                   pellinor::layout_one_line_per_organizer, pellinor::layout_separate_files});
    place(combo_output_format);
    connect(combo_output_format, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.output_format = text.toStdString(); });
    });

    add_label("Select which request items to include");
    button_generate_checkbox_list = new QPushButton("Refresh Items Checklist");
    place(button_generate_checkbox_list);
    connect(button_generate_checkbox_list, &QPushButton::clicked, this,
            &app_organizers::build_checkbox_filters_pages);

    filtered_list_frame = new QScrollArea;
    filtered_list_frame->setWidgetResizable(true);
    auto* checklist = new QWidget;
    checklist_layout_ = new QVBoxLayout(checklist);
    checklist_layout_->setAlignment(Qt::AlignTop);
    filtered_list_frame->setWidget(checklist);
    place(filtered_list_frame);

    add_label(file_type_text);
    combo_output_file_type = new QComboBox;
    combo_output_file_type->addItems({"xlsx", "csv"});
    place(combo_output_file_type);
    connect(combo_output_file_type, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.file_type = text.toStdString(); });
    });

    add_label(extra_sheets_text);
    button_attached_extra_sheets = new QPushButton("Set path to extra sheets");
    place(button_attached_extra_sheets);
    connect(button_attached_extra_sheets, &QPushButton::clicked, this,
            &app_organizers::set_path_to_extra_sheets);
    label_extra_sheets_location = add_label("No file selected", 10, 10, 700);

    add_label(name_override_text, 10, 0);
    document_file_name_override = new QLineEdit;
    document_file_name_override->setPlaceholderText("Document Request List");
    place(document_file_name_override, 0, 10);
    connect(document_file_name_override, &QLineEdit::textChanged, this, [this](const QString& text) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.name_override = text.toStdString(); });
    });

    add_label(timestamp_text, 10, 0);
    timestamp_checkbox = new QCheckBox("Timestamp in File Name");
    timestamp_checkbox->setChecked(true);
    place(timestamp_checkbox, 0, 10);
    connect(timestamp_checkbox, &QCheckBox::toggled, this,
            [this](bool on) { settings_.update([&](pellinor::RunSettingsValues& v) { v.timestamp = on; }); });

    add_label(suppress_text, 10, 0);
    suppress_doc_label_checkbox = new QCheckBox("Suppress Document Label");
    place(suppress_doc_label_checkbox, 0, 10);
    connect(suppress_doc_label_checkbox, &QCheckBox::toggled, this, [this](bool on) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.suppress_doc_label = on; });
    });
    bold_doc_label_checkbox = new QCheckBox("Bold Document Label");
    place(bold_doc_label_checkbox, 0, 10);
    connect(bold_doc_label_checkbox, &QCheckBox::toggled, this, [this](bool on) {
        settings_.update([&](pellinor::RunSettingsValues& v) { v.bold_doc_label = on; });
    });

    debug_checkbox = new QCheckBox("Create Logs for Support");
    place(debug_checkbox);
    connect(debug_checkbox, &QCheckBox::toggled, this, &app_organizers::handler_configure_logger);

    report_checkbox = new QCheckBox("Write Run Report");
    report_checkbox->setChecked(true);
    place(report_checkbox);
    settings_.update([](pellinor::RunSettingsValues& v) { v.write_run_report = true; });
    connect(report_checkbox, &QCheckBox::toggled, this, [this](bool on) {
        settings_.update([on](pellinor::RunSettingsValues& v) { v.write_run_report = on; });
    });

    button_process_organizers = new QPushButton("Process Organizers");
    button_process_organizers->setEnabled(false);
    place(button_process_organizers);
    connect(button_process_organizers, &QPushButton::clicked, this,
            &app_organizers::start_handler_preparing_data);

    current_organizer = add_label("");
    current_organizer->setWordWrap(true);
    current_organizer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress = new QProgressBar;
    progress->setRange(0, 1);
    progress->setValue(0);
    progress->setFormat("%v of %m files");
    place(progress, 0, 0);
    run_summary = add_label("", 4, 10);

    button_cancel = new QPushButton("Cancel/Close App");
    place(button_cancel);
    connect(button_cancel, &QPushButton::clicked, this, [this] { window()->close(); });

    closing_message = add_label("");
    grid_->setRowStretch(next_row_, 1);
}

app_organizers::~app_organizers() {
    stop_run();
}

void app_organizers::place(QWidget* widget, int above, int below) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(20, above, 20, below);
    layout->addWidget(widget);
    // A widget narrower than the column (a label that wraps at 700 pixels)
    // keeps to the left edge.
    if (widget->maximumWidth() < QWIDGETSIZE_MAX) {
        layout->addStretch(1);
    }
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

bool app_organizers::choose_folder(const QString& choice) {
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
    if (recognised.package) {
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
    return true;
}

void app_organizers::show_package(pellinor::Package package) {
    const QString name = q(pellinor::package_info(package).name);
    const QSignalBlocker quiet(combo_tax_software);
    combo_tax_software->setCurrentText(name);
    settings_.update([&](pellinor::RunSettingsValues& v) { v.package = name.toStdString(); });
}

bool app_organizers::build_checkbox_filters_pages() {
    const auto package = pellinor::package_from_name(combo_tax_software->currentText().toStdString());
    std::optional<std::vector<std::string>> entries;
    try {
        entries = pellinor::checklist_for(package.value_or(pellinor::Package::gosystem));
    } catch (const std::exception& e) {
        // The entries loaded last are shown again below.
        show_checklist_error(e);
    }
    if (!entries && package == pellinor::Package::gosystem) {
        update_current_message(pellinor::BatchRun::gosystem_message, Emphasis::error);
        return false;
    }
    for (QCheckBox* box : filtered_checkbox_list) {
        box->deleteLater();
    }
    filtered_checkbox_list.clear();
    if (entries) {
        checkbox_list_ = std::move(*entries);
    }
    for (const std::string& entry : checkbox_list_) {
        auto* box = new QCheckBox(q(entry));
        box->setChecked(true);
        box->setContentsMargins(0, 5, 0, 5);
        checklist_layout_->addWidget(box);
        filtered_checkbox_list.push_back(box);
        connect(box, &QCheckBox::toggled, this, &app_organizers::update_ticked_entries);
    }
    update_ticked_entries();
    return entries.has_value();
}

void app_organizers::show_checklist_error(const std::exception& e) {
    update_current_message(e.what(), Emphasis::error);
}

void app_organizers::update_ticked_entries() {
    const std::vector<std::string> ticked = get_checkbox_filter_pages();
    settings_.update([&](pellinor::RunSettingsValues& v) { v.ticked_entries = ticked; });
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
    if (worker_.joinable()) {
        worker_.join();
    }
    run_ = std::make_unique<pellinor::BatchRun>(settings_, *this);
    // The run disables the buttons itself; doing it here as well keeps a
    // second press from reaching this handler before the worker starts.
    button_process_organizers->setEnabled(false);
    button_path_to_organizers->setEnabled(false);
    // The summary of the run before does not stand beside this one.
    run_summary->clear();
    run_summary->setStyleSheet("");
    worker_ = std::thread([run = run_.get()] { run->handler_preparing_data(); });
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
        current_organizer->repaint();
    });
}

void app_organizers::show_message(const std::string& message, Emphasis toggle) {
    on_window_thread([this, message = q(message), toggle] {
        current_organizer->setText(message);
        QString background = "transparent";
        if (toggle == Emphasis::strong) {
            background = colour(green);
        } else if (toggle == Emphasis::error) {
            background = colour(red);
        }
        current_organizer->setStyleSheet("background-color: " + background + ";");
        current_organizer->repaint();
    });
}

void app_organizers::set_closing_message(const std::string& text) {
    on_window_thread([this, text = q(text)] { closing_message->setText(text); });
}

void app_organizers::set_run_buttons_enabled(bool enabled) {
    on_window_thread([this, enabled] {
        button_process_organizers->setEnabled(enabled);
        button_path_to_organizers->setEnabled(enabled);
    });
}

void app_organizers::show_run_summary(const std::string& line, Emphasis emphasis) {
    on_window_thread([this, line = q(line), emphasis] {
        run_summary->setText(line);
        run_summary->setStyleSheet(emphasis == Emphasis::error ? "background-color: " + colour(red) + ";"
                                                               : "");
    });
}

void app_organizers::set_progress(int done, int total) {
    on_window_thread([this, done, total] {
        progress->setRange(0, std::max(total, 1));
        progress->setValue(done);
    });
}
