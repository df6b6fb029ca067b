// A started ToZUK on the scripted user interface, with a slides directory of
// the test's own and a configuration directory nobody else uses.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted/scripted_comm_driver.h"
#include "resources/string_table.h"
#include "shell/app/startup.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_windowing.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_environment.h"

namespace testing_support {

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() : environment_(TestStartupEnvironment(root_)) {}

  // A file of size bytes modified at noon of the given day.
  void AddFile(const std::string& name, size_t size, int year = 1991, int month = 3,
               int day = 5) const {
    root_.Write("slides/" + name, std::string(size, 'x'));
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    auto wanted = std::chrono::system_clock::from_time_t(std::mktime(&local));
    auto offset = wanted - std::chrono::system_clock::now();
    std::filesystem::last_write_time(
        Slides() + name,
        std::filesystem::file_time_type::clock::now() +
            std::chrono::duration_cast<std::filesystem::file_time_type::duration>(offset));
  }
  std::string Slides() const { return root_.File("slides/"); }

  void Start(std::vector<std::string> args = {}) {
    app_.emplace(shell::AppServices{strings_, ui_, clock_, driver_});
    ASSERT_TRUE(
        shell::RunStartup(*app_, environment_, args.empty() ? std::vector{Slides()} : args));
    // The files of these tests are no PostScript: the preflight's own tests
    // turn it on.
    app_->dispatch.preflight = false;
    ui_.shown.clear();
  }

  platform::HeadlessWindow& MainDialog() {
    return static_cast<platform::HeadlessWindow&>(*app_->MainDialog());
  }
  platform::HeadlessWindow& MainWindow() { return *ui_.main_window(); }
  std::vector<std::string> Rows() { return MainDialog().ListRows(90); }
  std::vector<unsigned> Shown() const {
    std::vector<unsigned> ids;
    for (const auto& box : ui_.shown) ids.push_back(box.text_id);
    return ids;
  }
  void Menu(int command) {
    MainWindow().Send(platform::Message{platform::MessageKind::kCommand, command, 0});
  }

  TempDirectory root_;
  // The desktop's data (its Trash among them) is the test's own.
  ScopedEnvironment data_home_{"XDG_DATA_HOME", root_.File("share")};
  shell::StartupEnvironment environment_;
  platform::StringTable strings_{resources::StringTableEntries()};
  testing_support::ScriptedWindowing ui_;
  platform::VirtualClock clock_;
  platform::ScriptedCommDriver driver_{clock_};
  std::optional<shell::AppContext> app_;
};

}  // namespace testing_support
