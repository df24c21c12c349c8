// pellinor-batch: the batch run of the window program, from the command
// line, for scripts, scheduled runs and machines without a display.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>

#include "batch/batch_run.h"
#include "batch/folder_listing.h"
#include "batch/package_recognition.h"
#include "console_panel.h"
#include "inspect/inspection.h"
#include "inspect/mapping_check.h"
#include "letters/letters_use.h"
#include "letters/office_details.h"
#include "intake/receiving.h"
#include "letters/reminders.h"
#include "letters/tracking.h"
#include "resources/package_table.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/tax_year.h"
#include "support/version.h"

namespace {

using namespace pellinor;

constexpr int exit_exported = 0;
// Shared by the three kinds of run: a batch whose outcome has no data, reminders with no line to
// remind of, and a received folder that gave no rows. A script can tell "nothing to do" from a
// failure by it.
constexpr int exit_no_data = 1;
// Also the status for a SetupError and for a std::exception that reaches main.
constexpr int exit_failed = 2;
constexpr int exit_usage = 64;

// The command line as given.
struct Options {
    std::string folder;
    std::string package;
    // Has to be a key of the layouts map in settings_of; the IsMember check on --layout keeps it
    // to "entry", "organizer" or "separate".
    std::string layout = "entry";
    std::string type = "xlsx";
    // Empty stands for the whole checklist, not for no items.
    std::vector<std::string> items;
    bool list_items = false;
    bool suppress_labels = false;
    bool bold_labels = false;
    bool no_timestamp = false;
    std::string name;
    std::string extra_sheets;
    std::string log_level = "warning";
    // When empty, a batch run leaves the year in RunSettings at its own default, while the
    // reminder and receive requests get the empty text as it is.
    std::string year;
    int jobs = 0;
    bool report = false;
    bool inspect = false;
    std::string out;
    bool check_mapping = false;
    std::string mappings;
    // Set by main after parsing, from whether --letters was given at all. The template text can't
    // tell that, because it is empty both for a bare --letters and for none.
    bool letters = false;
    std::string letters_template;  // "" for the bundled one
    bool letters_each = false;
    bool track = false;
    std::string previous;
    bool mail_merge_sheet = false;
    std::string reminders;
    std::string office;  // "" for the user's own details file
    std::string receive;  // the folder of what clients sent
    std::string list;     // with --receive: the tracked list
};

// A bad argument: the reason, shown with the usage (exit 64).
struct UsageError {
    // Not derived from std::exception, and neither is SetupError, so main needs a handler for each
    // beside the general one.
    std::string reason;
};

// A failure before any organizer is read (exit 2).
struct SetupError {
    std::string reason;
};

// Serves both the parse errors of CLI11 and a UsageError thrown later by run, so a bad command
// line looks the same and ends with 64 wherever it is noticed.
int usage_error(const std::string& message) {
    std::cerr << "pellinor-batch: " << message << "\n"
              << "Usage: pellinor-batch FOLDER [--package NAME] [options]\n"
              << "Run 'pellinor-batch --help' for the options.\n";
    return exit_usage;
}

// "\n  "Drake" or drake" for each package (that can be read, when `readable`).
std::string package_names(bool readable = false) {
    // The help text asks for readable packages alone. The "unknown package" error lists them all,
    // so a name taken from that message can still be turned down in run for having no reader.
    std::string names;
    for (const PackageInfo& p : packages()) {
        if (!readable || p.has_reader()) {
            names += "\n  \"" + p.name + "\" or " + p.short_name;
        }
    }
    return names;
}

// The folder as the batch run addresses it: native text ending with "/".
std::string folder_text(const std::filesystem::path& folder) {
    // With the slash in place a file name can simply be appended, as package_of does with folder +
    // file. "/in/2024" becomes "/in/2024/", while "/" stays as it is and is not doubled.
    std::string text = native_text(folder);
    return text.ends_with('/') ? text : text + "/";
}

// What the run reads: a folder's PDFs, or (for an inspection) one PDF.
struct Target {
    std::string folder;  // native text ending with "/"
    std::string file;    // native name in the folder; "" for all of its PDFs
};

// Resolves the folder afresh at each call and changes nothing on disk, so check_arguments can call
// it purely as a test and package_of and settings_of can call it again for the result.
Target target_of(const Options& o) {
    if (o.folder.empty()) {
        throw UsageError{"FOLDER is required"};
    }
    std::error_code ec;
    // A relative name is taken from the current directory and "." and ".." are folded away as
    // text: from "/work", "a/../in" gives "/work/in".
    const std::filesystem::path absolute =
        std::filesystem::absolute(path_of(o.folder), ec).lexically_normal();
    // The test of ec has to come first, because is_directory writes its own result into the same
    // variable and would wipe out a failure of absolute.
    if (!ec && std::filesystem::is_directory(absolute, ec)) {
        return {folder_text(absolute), ""};
    }
    // A single file is accepted for an inspection alone. It is split into parent folder and name,
    // so the rest of the program handles it as a folder of which one file is read. Its extension
    // is not looked at here.
    if (o.inspect && !ec && std::filesystem::is_regular_file(absolute, ec)) {
        return {folder_text(absolute.parent_path()), native_text(absolute.filename())};
    }
    throw UsageError{"'" + o.folder + "' is not a folder" + (o.inspect ? " or a file" : "")};
}

// The PDFs the run reads, as the run lists them.
std::vector<std::string> files_of(const Target& target) {
    // target_of has already seen that this file exists, so the folder is not listed and its other
    // PDFs play no part in the recognition either.
    if (!target.file.empty()) {
        return {target.file};
    }
    try {
        return list_pdf_files(target.folder);
    } catch (const UserError& e) {
        throw SetupError{e.what()};
    }
}

// The package named, or, without one, the package the folder's organizers
// look like (said on standard error).
Package package_of(const Options& o) {
    if (!o.package.empty()) {
        // A given name decides by itself: the organizers are not opened to see whether they agree
        // with it.
        if (const auto named = package_from_name(o.package)) {
            return *named;
        }
        throw UsageError{"unknown package '" + o.package + "'; the packages are:" + package_names()};
    }
    // Recognition needs organizers to look at, and check_arguments lets --list-items through
    // without a FOLDER, so the package has to be named here.
    if (o.list_items) {
        throw UsageError{"--list-items needs --package"};
    }
    const Target target = target_of(o);
    const FolderRecognition recognised = recognise_folder(target.folder, files_of(target));
    if (!recognised.package) {
        throw UsageError{"cannot tell which tax software printed the organizers in " +
                         shown_text(target.folder + target.file) + " (" + recognised.counts_text() +
                         "); name it with --package"};
    }
    // Goes to standard error so that standard output carries just the results, which a script may
    // be reading.
    std::cerr << recognised.line() << "\n";
    return *recognised.package;
}

// The checklist entries a run ticks: all of the package's, or those
// `--items` names, in checklist order.
std::vector<std::string> ticked_items(Package package, const std::vector<std::string>& checklist,
                                      const std::vector<std::string>& items) {
    if (items.empty()) {
        return checklist;
    }
    // All names are checked, by exact text, before anything is filtered. Without this a misspelt
    // item would quietly drop out of the list instead of stopping the run.
    for (const std::string& item : items) {
        if (std::find(checklist.begin(), checklist.end(), item) == checklist.end()) {
            throw UsageError{"'" + item + "' is not an item of " + package_info(package).name +
                             " (see --list-items)"};
        }
    }
    // Filtering a copy of the checklist, rather than using the given items, keeps checklist order
    // and removes repeats: with a checklist of A, B, C and items C, A, C, only B is erased and the
    // result is A, C.
    std::vector<std::string> ticked = checklist;
    std::erase_if(ticked, [&](const std::string& e) {
        return std::find(items.begin(), items.end(), e) == items.end();
    });
    return ticked;
}

std::vector<std::string> checklist_of(Package package) {
    try {
        // A package without a checklist gives an empty one; ticked_items then refuses any name
        // passed with --items.
        return checklist_for(package).value_or(std::vector<std::string>{});
    } catch (const UserError& e) {
        throw SetupError{e.what()};
    }
}

// The folder the outputs go to: --out (made when missing), or "" for the
// organizer folder (beside each organizer, for inspections).
std::string out_folder_of(const Options& o) {
    if (o.out.empty()) {
        return "";
    }
    std::error_code ec;
    const std::filesystem::path out = std::filesystem::absolute(path_of(o.out), ec);
    // An error from making the folder is not examined here, since the next call overwrites ec.
    // What counts is whether a folder stands there afterwards: one that already existed passes,
    // and a file of that name fails.
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out, ec)) {
        throw UsageError{"'" + o.out + "' is not a folder and cannot be made one"};
    }
    return native_text(out);
}

// The office's details that letters print: --office, or the user's own file.
OfficeDetails office_of(const Options& o) {
    try {
        if (o.office.empty()) {
            return OfficeDetails::read_default();
        }
        std::error_code ec;
        return OfficeDetails::read(std::filesystem::absolute(path_of(o.office), ec));
    } catch (const UserError& e) {
        throw SetupError{e.what()};
    }
}

// A template named on the command line, as a path.
std::filesystem::path template_of(const Options& o, const std::filesystem::path& bundled) {
    std::error_code ec;
    // The caller supplies the bundled file, as request letters and reminder letters have different
    // ones. A template named by the user is taken from the current directory.
    return o.letters_template.empty() ? bundled : std::filesystem::absolute(path_of(o.letters_template), ec);
}

// What the run makes: the list, the inspections or the mapping check.
ReadingUses uses_of(const Options& o) {
    // The use that makes the list, the inspections or the check always goes in first, because the
    // letters below look for the tracked list at the front.
    ReadingUses uses;
    if (o.inspect) {
        uses.push_back(std::make_unique<InspectionUse>(out_folder_of(o)));
    } else if (o.check_mapping) {
        uses.push_back(std::make_unique<MappingCheckUse>());
    } else {
        const ListOptions options{.mail_merge_sheet = o.mail_merge_sheet};
        if (o.track) {
            // Stays unset without --previous, which leaves the choice of the earlier list to
            // TrackedListUse.
            std::optional<std::filesystem::path> previous;
            if (!o.previous.empty()) {
                std::error_code ec;
                previous = std::filesystem::absolute(path_of(o.previous), ec);
            }
            uses.push_back(std::make_unique<TrackedListUse>(options, previous));
        } else {
            uses.push_back(std::make_unique<DocumentListUse>(options));
        }
    }
    if (o.letters) {
        // The cast holds because --track always puts a TrackedListUse at the front:
        // check_arguments has refused --track together with --inspect or --check-mapping, which
        // would put another type there. The pointer does not own the list. It stays good when the
        // container is moved into BatchRun, since the object itself does not move.
        const auto* tracked = o.track ? static_cast<const TrackedListUse*>(uses.front().get()) : nullptr;
        uses.push_back(std::make_unique<LettersUse>(template_of(o, LettersUse::bundled_template()), o.letters_each,
                                                    office_of(o), tracked));
    }
    return uses;
}

// The settings of the run the options ask for.
RunSettings settings_of(const Options& o, Package package) {
    // These keys and the words allowed for --layout in main must be changed together; a word
    // missing here makes at() throw.
    static const std::map<std::string, const char*> layouts{{"entry", layout_one_line_per_entry},
                                                            {"organizer", layout_one_line_per_organizer},
                                                            {"separate", layout_separate_files}};
    const Target target = target_of(o);
    RunSettings v;
    v.package = package_info(package).name;
    v.organizer_location = target.folder;
    // Empty for a whole folder; a name here, which only --inspect can bring about, limits the run
    // to that file.
    v.only_file = target.file;
    v.ticked_entries = ticked_items(package, checklist_of(package), o.items);
    v.output_format = layouts.at(o.layout);
    v.suppress_doc_label = o.suppress_labels;
    v.bold_doc_label = o.bold_labels;
    v.timestamp = !o.no_timestamp;
    v.name_override = o.name;
    v.file_type = o.type;
    v.write_run_report = o.report;
    if (!o.year.empty()) {
        v.year_version = o.year;
    }
    if (!o.extra_sheets.empty()) {
        std::error_code ec;
        v.extra_sheets = native_text(std::filesystem::absolute(path_of(o.extra_sheets), ec));
    }
    // For an inspection the --out folder was already handed to InspectionUse in uses_of, so it is
    // not set as the run's output location as well.
    if (!o.inspect && !o.out.empty()) {
        v.output_location = folder_text(path_of(out_folder_of(o)));
    }
    return v;
}

int exit_status(const RunOutcome& outcome) {
    // Failure is tested before "no data", so it wins when both hold. A single entry in file_errors
    // is enough for status 2, however many other organizers were read.
    if (outcome.ended_early || !outcome.file_errors.empty() || outcome.write_failed) {
        return exit_failed;
    }
    return outcome.no_data ? exit_no_data : exit_exported;
}

// The office's mapping folder: --mappings, or the user's own.
void use_mapping_folder(const Options& o) {
    if (o.mappings.empty()) {
        // The default folder is set without looking whether it exists, whereas a folder named with
        // --mappings must exist or the run stops.
        set_user_mapping_folder(default_user_mapping_folder());
        return;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path_of(o.mappings), ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        throw UsageError{"--mappings: '" + o.mappings + "' is not a folder"};
    }
    set_user_mapping_folder(folder);
}

// The arguments that need nothing but themselves, checked before any
// folder is read.
void check_arguments(const Options& o) {
    // Reached by batch runs and --list-items only. Reminders and receiving branch off earlier in
    // run and make their own checks, so a rule meant for all of them has to be added in three
    // places.
    if (o.inspect && o.check_mapping) {
        throw UsageError{"--inspect and --check-mapping are runs of their own; give one of them"};
    }
    if (!o.out.empty() && o.check_mapping) {
        throw UsageError{"--out goes with a run that writes the list, or with --inspect"};
    }
    if (o.letters && (o.inspect || o.check_mapping)) {
        throw UsageError{
            "--letters goes with a run that writes the list, not with --inspect or --check-mapping"};
    }
    if (o.letters_each && !o.letters) {
        throw UsageError{"--letters-each goes with --letters"};
    }
    if (!o.office.empty() && !o.letters) {
        throw UsageError{"--office goes with --letters"};
    }
    // More than a courtesy to the user: uses_of casts its first use to TrackedListUse on the
    // strength of this rule.
    if ((o.track || o.mail_merge_sheet) && (o.inspect || o.check_mapping)) {
        throw UsageError{"--track and --mail-merge-sheet go with a run that writes the list"};
    }
    if (o.track && o.layout == "organizer") {
        throw UsageError{"--track needs one row per document line: use --layout entry or separate"};
    }
    if (!o.previous.empty() && !o.track) {
        throw UsageError{"--previous goes with --track"};
    }
    if (o.mail_merge_sheet && o.type == "csv") {
        throw UsageError{"--mail-merge-sheet adds a sheet to the workbook: use --type xlsx"};
    }
    if (!o.year.empty() && !is_tax_year(o.year)) {
        throw UsageError{"--year takes a year of four digits, not '" + o.year + "'"};
    }
    // Called for the error it throws; the result is dropped. A wrong FOLDER is thus reported
    // before uses_of makes an --out folder or reads the office file. Listing the checklist needs
    // no folder.
    if (!o.list_items) {
        target_of(o);
    }
}

// Reminders from a tracked list: no organizer is read.
int remind(const Options& o) {
    // check_arguments is not run on this path, since it would insist on a FOLDER, so the checks on
    // --office and --year are made again here.
    if (!o.office.empty() && !o.letters) {
        throw UsageError{"--office goes with --letters"};
    }
    if (!o.folder.empty() || o.inspect || o.check_mapping || o.track || o.mail_merge_sheet) {
        throw UsageError{
            "--reminders reads a tracked list alone: give no FOLDER, --inspect, --check-mapping, "
            "--track or --mail-merge-sheet with it"};
    }
    if (!o.year.empty() && !is_tax_year(o.year)) {
        throw UsageError{"--year takes a year of four digits, not '" + o.year + "'"};
    }
    std::error_code ec;
    ReminderRequest request;
    request.list = std::filesystem::absolute(path_of(o.reminders), ec);
    // Without --letters neither a template nor the office's details are set, so a missing or
    // faulty details file can't stop a plain reminder run.
    if (o.letters) {
        request.letters_template = template_of(o, LettersUse::bundled_reminder_template());
        request.office = office_of(o);
    }
    request.letters_each = o.letters_each;
    request.timestamp = !o.no_timestamp;
    request.tax_year = o.year;  // the list's own when not given
    request.now = static_cast<std::int64_t>(std::time(nullptr));
    const Reminders reminders = write_reminders(request);
    std::cout << reminders.message << std::endl;
    if (reminders.lines > 0) {
        std::cerr << "Outstanding: " << reminder_counts(reminders) << "\n";
    }
    // The status follows the number of outstanding lines: none is reported as "no data", not as an
    // error.
    return reminders.lines > 0 ? exit_exported : exit_no_data;
}

// Matching what clients sent to a tracked list: no organizer is read.
int receive(const Options& o) {
    if (o.list.empty()) {
        throw UsageError{"--receive needs the tracked list to match to: --list LIST"};
    }
    // Includes --reminders, because run looks at --receive first: a command line with both ends up
    // here and is refused rather than half obeyed.
    if (!o.folder.empty() || o.inspect || o.check_mapping || o.track || o.letters || !o.reminders.empty() ||
        o.mail_merge_sheet) {
        throw UsageError{
            "--receive matches a folder of received documents to a tracked list alone: give no FOLDER, "
            "--inspect, --check-mapping, --track, --letters, --reminders or --mail-merge-sheet with it"};
    }
    if (!o.year.empty() && !is_tax_year(o.year)) {
        throw UsageError{"--year takes a year of four digits, not '" + o.year + "'"};
    }
    std::error_code ec;
    ReceiveRequest request;
    request.folder = std::filesystem::absolute(path_of(o.receive), ec).lexically_normal();
    request.list = std::filesystem::absolute(path_of(o.list), ec).lexically_normal();
    request.tax_year = o.year;  // the list's own when not given
    request.now = static_cast<std::int64_t>(std::time(nullptr));
    request.jobs = o.jobs;
    ConsolePanel panel;
    const ReceivedDocuments received = receive_documents(
        request,
        [&](int done, int total, const std::string& file) {
            panel.set_progress(done, total);
            if (!file.empty()) {
                panel.set_text("Reading " + file);
            }
        },
        nullptr);
    std::cout << received.message << std::endl;
    return received.rows.empty() ? exit_no_data : exit_exported;
}

int run(const Options& o) {
    // Parsed before anything else, so a misspelt level ends as a usage error before any folder,
    // list or output is touched.
    const auto level = parse_level_name(o.log_level);
    if (!level) {
        throw UsageError{"unknown log level '" + o.log_level + "'"};
    }
    if (!o.list.empty() && o.receive.empty()) {
        throw UsageError{"--list goes with --receive"};
    }
    // This branch and the next one come before check_arguments because their runs take no FOLDER,
    // which that function demands.
    if (!o.receive.empty()) {
        set_up_command_line_logging(*level);
        return receive(o);
    }
    if (!o.reminders.empty()) {
        set_up_command_line_logging(*level);
        return remind(o);
    }
    check_arguments(o);
    ReadingUses uses = uses_of(o);
    set_up_command_line_logging(*level);
    // Has to come before the package, its checklist and the batch run are dealt with, so that they
    // all work with the same mapping folder in force.
    use_mapping_folder(o);
    const Package package = package_of(o);
    // package_of accepts any known package by name, so one that has no reader is stopped here,
    // before its checklist is printed or a run is started.
    if (!package_info(package).has_reader()) {
        throw UsageError{no_reader_message(package_info(package))};
    }
    if (o.list_items) {
        // Printed exactly as ticked_items compares them, so a line can be copied as the value of
        // --items.
        for (const std::string& entry : checklist_of(package)) {
            std::cout << entry << "\n";
        }
        return exit_exported;
    }
    // Declared before the batch so that it is destroyed after it, as the batch reports to it. Its
    // destructor also ends a progress line left open on a terminal.
    ConsolePanel panel;
    BatchRun batch(settings_of(o, package), panel, std::move(uses), make_reader, o.jobs);
    batch.handler_preparing_data();
    std::cout << batch.outcome().message << std::endl;
    // Findings go to standard error, which leaves the outcome message alone on standard output.
    if (!batch.outcome().findings.empty()) {
        std::cerr << batch.outcome().findings << "\n";
    }
    return exit_status(batch.outcome());
}

// "-log", "--log" and "-loglevel" are the long option "--loglevel", which
// CLI11 takes only with two dashes. CLI11 takes the arguments last first.
std::vector<std::string> arguments_for_cli11(int argc, char** argv) {
    std::vector<std::string> args;
    const std::vector<std::string> given = program_arguments(argc, argv);
    for (auto it = given.rbegin(); it != given.rend(); ++it) {
        std::string a = *it;
        for (const char* alias : {"-log", "--log", "-loglevel"}) {
            // Matches the whole word or the word with "=", never a mere prefix, so
            // "--loglevel=info" is left alone by the "--log" alias. For "-log=debug" the four
            // characters of the alias are cut off and "=debug" is kept, giving "--loglevel=debug".
            if (a == alias || a.starts_with(std::string(alias) + "=")) {
                a = "--loglevel" + a.substr(std::string(alias).size());
            }
        }
        args.push_back(a);
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    pellinor::use_utf8_console();
    pellinor::locate_installation(argv[0]);

    Options o;
    CLI::App app{
        "Quorvane Pellinor: reads a folder of organizer PDFs of one tax package and writes the document "
        "request list (xlsx or csv) into the same folder.",
        "pellinor-batch"};
    app.set_version_flag("--version", pellinor::version_line());
    // Not marked as required, since --reminders, --receive and --list-items with a package work
    // without it; target_of asks for it where it is needed.
    app.add_option("FOLDER", o.folder, "Folder of organizer PDFs (or, with --inspect, one organizer)");
    app.add_option("--package", o.package,
                   "Tax package, recognised from the organizers when not given:" + package_names(true));
    app.add_option("--year", o.year,
                   "Tax year (four digits): organizers dated after it are left out; this year "
                   "when not given");
    app.add_option("--layout", o.layout, "One line per entry, per organizer, or separate files per client")
        ->check(CLI::IsMember({"entry", "organizer", "separate"}));
    app.add_option("--type", o.type, "Output file type")->check(CLI::IsMember({"xlsx", "csv"}));
    app.add_option("--items", o.items, "Checklist items to include (\"Form | label\"); all when not given");
    app.add_flag("--list-items", o.list_items, "Print the package's checklist items and stop");
    app.add_flag("--suppress-labels", o.suppress_labels, "Leave the document labels out (\"ABC Corp\")");
    app.add_flag("--bold-labels", o.bold_labels, "Set the document labels in bold (xlsx)");
    app.add_flag("--no-timestamp", o.no_timestamp, "No timestamp in the file name");
    app.add_flag("--report", o.report,
                 "Also write the run report (\"{name} Run Report\"): what was read from every organizer");
    app.add_option("--name", o.name, "File name override (instead of \"Document Request List\")");
    app.add_option("--extra-sheets", o.extra_sheets, "xlsx workbook whose sheets are copied into the output");
    app.add_option("--jobs", o.jobs, "Organizers read at once; 0 (the default) for one per core")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--inspect", o.inspect,
                 "Write \"{organizer} Inspection.pdf\" for each organizer, its pages with what was read "
                 "drawn on them, instead of the list");
    app.add_option("--out", o.out,
                   "The folder for the list, the run report and the letters (the organizer folder when not "
                   "given); with --inspect, for the inspections (beside the organizers when not given)");
    app.add_flag("--check-mapping", o.check_mapping,
                 "Write \"Mapping Check\" instead of the list: how often each field of the mapping file "
                 "gave text, and shifts for boxes that missed it");
    app.add_option("--mappings", o.mappings,
                   "Folder of the office's own mapping files, used in place of the installed ones of the "
                   "same name (the user's application data folder's \"mappings\" when not given)");
    // Zero or one value: a bare --letters is valid and leaves the template empty, which
    // template_of turns into the bundled one.
    app.add_option(
           "--letters", o.letters_template,
           "Also write request letters (\"Request Letters.docx\") from the Word template given, or the "
           "bundled one")
        ->expected(0, 1);
    app.add_flag("--letters-each", o.letters_each,
                 "With --letters: one file per client (\"{File Name} Request Letter.docx\")");
    app.add_option("--office", o.office,
                   "With --letters: the office's details file (JSON) that fills {Office Name}, {Office Address}, "
                   "{Office Phone}, {Office Email}, {Office Website} and {Signed By}; the user's own \"Office "
                   "Details.json\" when not given");
    app.add_flag(
        "--track", o.track,
        "Track what clients send: \"Status\", \"Received On\" and \"Note\" columns carried over from "
        "the newest tracked list of the same name (layouts entry and separate)");
    app.add_option("--previous", o.previous,
                   "With --track: the tracked list to carry the statuses over from");
    app.add_option(
        "--reminders", o.reminders,
        "Reminders from a tracked list (no organizers are read): \"Reminders {stamp}.xlsx\" of the lines "
        "still outstanding, Reminded On set on them in the list, and with --letters reminder letters "
        "(the bundled reminder letter unless a template is given)");
    app.add_option("--receive", o.receive,
                   "Match the documents clients sent (a folder: PDFs, scans and photos, a subfolder per client or "
                   "loose) to a tracked list (no organizers are read): matched lines ticked Received in the list, "
                   "\"Received Documents.xlsx\" beside it, and a binder per client in the folder's \"Binders\"");
    app.add_option("--list", o.list, "With --receive: the tracked list to match to");
    app.add_flag("--mail-merge-sheet", o.mail_merge_sheet,
                 "Add a sheet \"Mail Merge\": one row per client, one column per document (xlsx)");
    app.add_option("--loglevel", o.log_level)->group("");  // shown as -log in the footer
    app.footer(
        "  -log LEVEL                  Log level on standard error: debug, info, warning (the default), "
        "error "
        "or critical");
    try {
        // CLI11 reports --help and --version by throwing, and both types derive from ParseError.
        // Their handlers must stay ahead of the ParseError one, or asking for help would end with
        // status 64.
        app.parse(arguments_for_cli11(argc, argv));
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return exit_exported;
    } catch (const CLI::CallForVersion&) {
        std::cout << pellinor::version_line() << "\n";
        return exit_exported;
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    }
    o.letters = app.count("--letters") > 0;
    // Parsing is over at this point, so what is caught below comes from run: a UsageError repeats
    // the usage and gives 64, while a SetupError or any std::exception prints its reason alone and
    // gives 2.
    try {
        return run(o);
    } catch (const UsageError& e) {
        return usage_error(e.reason);
    } catch (const SetupError& e) {
        std::cerr << "pellinor-batch: " << e.reason << "\n";
        return exit_failed;
    } catch (const std::exception& e) {
        std::cerr << "pellinor-batch: " << e.what() << "\n";
        return exit_failed;
    }
}
