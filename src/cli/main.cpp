// pellinor-batch: the batch run of the window program, from the command
// line, for scripts, scheduled runs and machines without a display.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "batch/batch_run.h"
#include "batch/packages.h"
#include "console_panel.h"
#include "resources/mapping_file.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/platform.h"

namespace {

using namespace pellinor;

constexpr int exit_exported = 0;
constexpr int exit_no_data = 1;
constexpr int exit_failed = 2;
constexpr int exit_usage = 64;

struct Options {
    std::string folder;
    std::string package;
    std::string layout = "entry";
    std::string type = "xlsx";
    std::vector<std::string> items;
    bool list_items = false;
    bool suppress_labels = false;
    bool bold_labels = false;
    bool no_timestamp = false;
    std::string name;
    std::string extra_sheets;
    std::string log_level = "warning";
    int jobs = 0;
    bool report = false;
};

int usage_error(const CLI::App& app, const std::string& message) {
    (void)app;
    std::cerr << "pellinor-batch: " << message << "\n"
              << "Usage: pellinor-batch FOLDER --package NAME [options]\n"
              << "Run 'pellinor-batch --help' for the options.\n";
    return exit_usage;
}

std::string package_names() {
    std::string names;
    for (const PackageInfo& p : packages()) {
        names += "\n  \"" + p.name + "\" or " + p.short_name;
    }
    return names;
}

int run(const Options& o, const CLI::App& app) {
    const auto level = parse_level_name(o.log_level);
    if (!level) {
        return usage_error(app, "unknown log level '" + o.log_level + "'");
    }
    set_up_command_line_logging(*level);

    const auto package = package_from_name(o.package);
    if (!package) {
        return usage_error(app, "unknown package '" + o.package + "'; the packages are:" + package_names());
    }
    std::optional<std::vector<std::string>> checklist;
    try {
        checklist = checklist_for(*package);
    } catch (const std::exception& e) {
        std::cerr << "pellinor-batch: " << e.what() << "\n";
        return exit_failed;
    }
    if (o.list_items) {
        for (const std::string& entry : checklist.value_or(std::vector<std::string>{})) {
            std::cout << entry << "\n";
        }
        return exit_exported;
    }

    if (o.folder.empty()) {
        return usage_error(app, "FOLDER is required");
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path_of(o.folder), ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        return usage_error(app, "'" + o.folder + "' is not a folder");
    }
    std::vector<std::string> ticked = checklist.value_or(std::vector<std::string>{});
    if (!o.items.empty()) {
        for (const std::string& item : o.items) {
            if (std::find(ticked.begin(), ticked.end(), item) == ticked.end()) {
                return usage_error(app, "'" + item + "' is not an item of " + package_info(*package).name +
                                            " (see --list-items)");
            }
        }
        // Checklist order, as the window ticks them.
        std::erase_if(ticked, [&](const std::string& e) {
            return std::find(o.items.begin(), o.items.end(), e) == o.items.end();
        });
    }
    const std::map<std::string, const char*> layouts{{"entry", layout_one_line_per_entry},
                                                     {"organizer", layout_one_line_per_organizer},
                                                     {"separate", layout_separate_files}};

    // As choosing a folder in the window does: page dumps land there.
    std::filesystem::current_path(folder, ec);
    RunSettings settings;
    settings.update([&](RunSettingsValues& v) {
        v.package = package_info(*package).name;
        v.organizer_location = native_text(folder.lexically_normal());
        if (!v.organizer_location.ends_with('/')) {
            v.organizer_location += '/';
        }
        v.ticked_entries = ticked;
        v.output_format = layouts.at(o.layout);
        v.suppress_doc_label = o.suppress_labels;
        v.bold_doc_label = o.bold_labels;
        v.timestamp = !o.no_timestamp;
        v.name_override = o.name;
        v.file_type = o.type;
        v.write_run_report = o.report;
        if (!o.extra_sheets.empty()) {
            v.extra_sheets = native_text(std::filesystem::absolute(path_of(o.extra_sheets), ec));
        }
    });

    RunOutcome outcome;
    {
        ConsolePanel panel;
        BatchRun batch(settings, panel, make_reader, o.jobs);
        batch.handler_preparing_data();
        outcome = batch.outcome();
    }
    if (*package == Package::gosystem) {
        std::cout << package_info(*package).name << " has no reader yet: nothing was read.\n";
        return exit_no_data;
    }
    std::cout << outcome.message << std::endl;
    if (!outcome.file_errors.empty() || outcome.write_failed) {
        return exit_failed;
    }
    return outcome.no_data ? exit_no_data : exit_exported;
}

}  // namespace

int main(int argc, char** argv) {
    pellinor::use_utf8_console();
    pellinor::locate_installation(argv[0]);

    // "-log" is a long option of one dash, which CLI11 does not take as such.
    // CLI11 takes them last first.
    std::vector<std::string> args;
    const std::vector<std::string> given = pellinor::program_arguments(argc, argv);
    for (auto it = given.rbegin(); it != given.rend(); ++it) {
        const std::string& a = *it;
        args.push_back(a == "-log" ? "--loglevel" : a.starts_with("-log=") ? "--loglevel=" + a.substr(5) : a);
    }

    Options o;
    CLI::App app{"Quorvane Pellinor: reads a folder of organizer PDFs of one tax package and writes the document "
                 "request list (xlsx or csv) into the same folder.",
                 "pellinor-batch"};
    app.add_option("FOLDER", o.folder, "Folder of organizer PDFs");
    app.add_option("--package", o.package, "Tax package: \"CCH Axcess Tax\" (cch-axcess), \"CCH ProSystem fx Tax\" "
                                           "(cch-prosystem), Drake (drake), Lacerte (lacerte), Ultratax (ultratax)")
        ->required();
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
    app.add_option("--loglevel", o.log_level, "Log level (-log): debug, info, warning, error, critical")
        ->capture_default_str();
    try {
        app.parse(std::move(args));
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return exit_exported;
    } catch (const CLI::ParseError& e) {
        return usage_error(app, e.what());
    }
    try {
        return run(o, app);
    } catch (const std::exception& e) {
        std::cerr << "pellinor-batch: " << e.what() << "\n";
        return exit_failed;
    }
}
