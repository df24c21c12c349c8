#include "support/support_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "support/logging.h"
#include "support/temp_dir.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;

// Runs `body` with `dir` as the working directory.
template <typename Body>
void in_folder(const std::filesystem::path& dir, Body body) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    body();
    std::filesystem::current_path(previous);
}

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
    SupportLog log("2025.0.0", "2025", "1735689600");
    in_folder(dir.path(), [&] {
        log.start();
        root_logger().info("first run");
        log.stop();
        root_logger().info("nobody hears this");
        log.start();
        log.stop();
    });
    // A text file, with Windows line ends on Windows.
    const std::string text = testing::without_carriage_returns(testing::read_file(dir / "organizer.log"));
    EXPECT_EQ(count(text, " - root - INFO - Logging Started Pellinor v.2025.0.0\n"), 2);
    EXPECT_EQ(count(text, " - root - INFO - Timestamp: 1735689600\n"), 2);
    EXPECT_EQ(count(text, "Year: 2025"), 0);  // a debug line, below the root's level
    EXPECT_THAT(text, HasSubstr(" - root - INFO - first run\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("nobody")));
    EXPECT_TRUE(std::regex_search(text, std::regex("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3} - root")))
        << text;
    set_root_level(spdlog::level::warn);
}

TEST(SupportLog, WarningLevelKeepsTheStartLinesOut) {
    testing::TempDir dir;
    set_root_level(spdlog::level::warn);
    SupportLog log("2025.0.0", "2025", "1");
    in_folder(dir.path(), [&] {
        log.start();
        log.stop();
    });
    EXPECT_TRUE(std::filesystem::exists(dir / "organizer.log"));
    EXPECT_EQ(testing::read_file(dir / "organizer.log"), "");
}

TEST(SupportLog, AFileThatCannotBeOpenedAddsNothing) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir / "organizer.log");
    SupportLog log("2025.0.0", "2025", "1");
    in_folder(dir.path(), [&] {
        EXPECT_THROW(log.start(), std::system_error);
    });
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
