/*
 * Starts and stops SupportLog in temporary folders and checks the organizer.log it leaves there,
 * line by line. The level of the root logger decides which lines reach the file and outlives a
 * test, so a test that depends on it sets it before calling start.
 */
#include "support/support_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "support/logging.h"
#include "support/temp_dir.h"
#include "support/version.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(SupportLog, TickedUntickedTickedAgain) {
    testing::TempDir dir;
    set_root_level(spdlog::level::info);
    SupportLog log("1735689600");
    log.start(dir.path(), "2026");
    root_logger().info("first run");
    log.stop();
    root_logger().info("nobody hears this");
    set_root_level(spdlog::level::debug);
    // This start uses the same folder, so the counts of 2 below hold only if the earlier content
    // of the file is kept.
    log.start(dir.path(), "2026");
    log.stop();
    // A text file, with Windows line ends on Windows.
    const std::string text = testing::without_carriage_returns(testing::read_file(dir / "organizer.log"));
    EXPECT_EQ(count(text, " - root - INFO - Logging Started Pellinor v." + std::string(version()) + "\n"), 2);
    EXPECT_EQ(count(text, " - root - INFO - Timestamp: 1735689600\n"), 2);
    // A debug line: once, from the start at debug level. The version is the build's.
    EXPECT_EQ(count(text, " - root - DEBUG - Year: 2026\n"), 1);
    EXPECT_THAT(text, HasSubstr(" - root - INFO - first run\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("nobody")));
    EXPECT_TRUE(std::regex_search(
        text, std::regex("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3} - root")))
        << text;
    // EXPECT failures do not leave the test, so the level is set back from debug even then.
    set_root_level(spdlog::level::warn);
}

TEST(SupportLog, WarningLevelKeepsTheStartLinesOut) {
    testing::TempDir dir;
    set_root_level(spdlog::level::warn);
    SupportLog log("1");
    log.start(dir.path(), "2026");
    log.stop();
    EXPECT_TRUE(std::filesystem::exists(dir / "organizer.log"));
    // The start lines are info and debug, both below warn, so the file is created but stays empty.
    EXPECT_EQ(testing::read_file(dir / "organizer.log"), "");
}

TEST(SupportLog, AFileThatCannotBeOpenedAddsNothing) {
    testing::TempDir dir;
    // A folder already holding the log's name makes the opening fail, even for root, whom
    // permissions would not stop.
    std::filesystem::create_directory(dir / "organizer.log");
    SupportLog log("1");
    EXPECT_THROW(log.start(dir.path(), "2026"), std::system_error);
}

TEST(LevelNames, MatchedWithoutRegardToCase) {
    EXPECT_EQ(parse_level_name("DEBUG"), spdlog::level::debug);
    EXPECT_EQ(parse_level_name("Warning"), spdlog::level::warn);
    EXPECT_FALSE(parse_level_name("verbose"));
    EXPECT_EQ(level_name(spdlog::level::warn), "WARNING");
    EXPECT_EQ(level_name(spdlog::level::critical), "CRITICAL");
}

}  // namespace
}  // namespace pellinor
