/*
 * Builds the panel for letters, tracking and the mail-merge sheet, and turns its boxes into the
 * uses of a list run. The constructor restores the kept choices, and the follow_ methods then
 * enable or disable boxes as the layout and file type change. list_uses reads the resulting state
 * and builds the list use first, then the letters use, which refers to it. template_path_ is
 * shared by the label and both template getters, and is empty while the bundled templates apply.
 */
#include "letters_section.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "FileDialogs.h"
#include "batch/list_use.h"
#include "letters/letters_use.h"
#include "letters/tracking.h"
#include "support/logging.h"

namespace {

const QString letters_text = QStringLiteral(
    "Letters and Tracking:\n"
    "        Request letters from your Word template ({Salutation}, {Documents} and the other placeholders), "
    "or from the bundled one.\n"
    "        Tracking keeps a Status, Received On and Note for every line from one run to the next.\n");

QCheckBox* check_box(const QString& text, const char* name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

}  // namespace

LettersSection::LettersSection(KeptSettings& kept, QWidget* parent) : PanelSection(parent), kept_(kept) {
    add_label(letters_text, 10, 0);
    letters_ = check_box("Write re&quest letters", "letters_checkbox");
    place(letters_, 0, 0);
    kept_.keep(letters_, "letters");
    choose_template_ = new QPushButton("Choose letter templ&ate...");
    choose_template_->setObjectName("button_letter_template");
    place(choose_template_, 4, 0);
    connect(choose_template_, &QPushButton::clicked, this, &LettersSection::choose_template);
    template_label_ = add_label("", 0, 0, 700);
    template_label_->setObjectName("label_letter_template");
    // A kept template that is no longer a file is passed over for this start, and the bundled one
    // applies. The setting itself is left alone, so the template is used again at a later start if
    // the file is back.
    if (const QString kept_template = kept_.value("letter_template").toString();
        !kept_template.isEmpty() && QFileInfo(kept_template).isFile()) {
        template_path_ = kept_template;
    }
    show_template();
    each_ = check_box("One letter file per client", "letters_each_checkbox");
    place(each_, 0, 4);
    kept_.keep(each_, "letters_each");
    auto* office = new QPushButton("Office Detail&s...");
    office->setObjectName("button_office_details");
    office->setToolTip("Your office's name, address, phone, e-mail, web site and who signs the letters");
    place(office, 4, 10);
    connect(office, &QPushButton::clicked, this, &LettersSection::office_details_asked);
    for (QWidget* w : std::initializer_list<QWidget*>{choose_template_, each_}) {
        // The kept tick was restored before this connection exists, so the first state has to be
        // set by hand. Disabling each_ leaves its tick in place for when letters are turned on
        // again.
        w->setEnabled(letters_->isChecked());
        connect(letters_, &QCheckBox::toggled, w, &QWidget::setEnabled);
    }

    track_ = check_box("Track &what clients send", "track_checkbox");
    place(track_, 0, 0);
    kept_.keep(track_, "track");
    mail_merge_ = check_box("Add a mail-merge s&heet", "mail_merge_checkbox");
    place(mail_merge_, 0, 10);
    kept_.keep(mail_merge_, "mail_merge_sheet");

    auto* reminders = new QPushButton("Reminders from a trac&ked list...");
    reminders->setObjectName("button_reminders");
    reminders->setToolTip(
        "The lines still Outstanding in a tracked list, and reminder letters when letters are ticked");
    place(reminders);
    connect(reminders, &QPushButton::clicked, this, &LettersSection::reminders_asked);

    auto* received = new QPushButton("Match Received Docume&nts...");
    received->setObjectName("button_match_received");
    received->setToolTip("What clients sent (PDFs, scans, photos) matched to a tracked list: its lines ticked, "
                         "a workbook of what was found and a binder per client");
    place(received);
    connect(received, &QPushButton::clicked, this, &LettersSection::received_asked);
}

// The file dialog opens in the folder of the current template, if one was chosen. An empty path
// leaves the template, the setting and the label unchanged.
void LettersSection::choose_template() {
    const QString path =
        FileDialogs::open_file(this, "Choose letter template", "Word documents and templates (*.docx *.dotx)",
                               template_path_.isEmpty() ? QString() : QFileInfo(template_path_).path());
    pellinor::root_logger().info("File selected: {}", path.toStdString());
    if (!path.isEmpty()) {
        template_path_ = path;
        kept_.setValue("letter_template", path);
        show_template();
    }
}

void LettersSection::show_template() {
    template_label_->setText(template_path_.isEmpty() ? QString("Template: the bundled request letter")
                                                      : "Template: " + template_path_);
    // The tooltip gives the path of the template in effect, so the bundled file can be located
    // too.
    template_label_->setToolTip(QString::fromStdU16String(letter_template().u16string()));
}

// The path is built from UTF-16 because on Windows a path made from a narrow string is read in the
// system code page, which would spoil other characters.
std::filesystem::path LettersSection::letter_template() const {
    return template_path_.isEmpty() ? pellinor::LettersUse::bundled_template()
                                    : std::filesystem::path(template_path_.toStdU16String());
}

// A chosen template serves for both request and reminder letters; just the bundled fallback
// differs.
std::filesystem::path LettersSection::reminder_template() const {
    return template_path_.isEmpty() ? pellinor::LettersUse::bundled_reminder_template()
                                    : std::filesystem::path(template_path_.toStdU16String());
}

bool LettersSection::letters_on() const {
    return letters_->isChecked();
}

// Gives the tick even while the box is disabled; list_uses asks for it only with letters on.
bool LettersSection::letters_each() const {
    return each_->isChecked();
}

// A disabled box counts as off although it may still be ticked, so a layout that rules tracking
// out wins over the kept choice.
bool LettersSection::tracking_on() const {
    return track_->isEnabled() && track_->isChecked();
}

// The arguments matter only with tracking on; an untracked list ignores both previous and
// new_list.
pellinor::ReadingUses LettersSection::list_uses(std::optional<std::filesystem::path> previous,
                                                bool new_list) const {
    pellinor::ReadingUses uses;
    const pellinor::ListOptions options{.mail_merge_sheet =
                                            mail_merge_->isEnabled() && mail_merge_->isChecked()};
    if (tracking_on()) {
        uses.push_back(std::make_unique<pellinor::TrackedListUse>(options, std::move(previous), new_list));
    } else {
        uses.push_back(std::make_unique<pellinor::DocumentListUse>(options));
    }
    // Office details are read only inside this branch, so a run without letters cannot fail on
    // that file.
    if (letters_on()) {
        // The list use must already be the first entry here. The cast gives null if that entry is
        // not a TrackedListUse. The pointer is borrowed: uses keeps owning the object, which stays
        // at its address when the next entry is added.
        const auto* tracked = dynamic_cast<const pellinor::TrackedListUse*>(uses.front().get());
        uses.push_back(std::make_unique<pellinor::LettersUse>(letter_template(), letters_each(),
                                                              pellinor::OfficeDetails::read_default(), tracked));
    }
    return uses;
}

// Disables the box without unticking it, so going from one line per organizer back to another
// layout brings the user's choice back into force. Until this is first called the box is enabled.
void LettersSection::follow_layout(const QString& layout) {
    const bool one_per_organizer = layout == pellinor::layout_one_line_per_organizer;
    track_->setEnabled(!one_per_organizer);
    track_->setToolTip(one_per_organizer ? "Tracking needs one row per document line: choose another layout"
                                         : "");
}

// Works like follow_layout: with "csv" the box is disabled but keeps its tick, which list_uses
// then ignores.
void LettersSection::follow_file_type(const QString& file_type) {
    mail_merge_->setEnabled(file_type != "csv");
    mail_merge_->setToolTip(file_type == "csv" ? "A mail-merge sheet goes into a workbook: choose xlsx" : "");
}
