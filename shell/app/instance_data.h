// The settings a running copy gives a second copy started beside it: the
// block of values it holds in memory, written changes or not.
#pragma once

#include <string>
#include <string_view>

#include "platform/instance_link.h"
#include "shell/app/program_records.h"
#include "shell/app/program_start.h"

namespace shell {

inline constexpr const char* kUnableToGetInstanceData = "Unable to get instance data";

// The block of app's settings as they are now.
std::string EncodeSettingsBlock(const ProgramRecords& app);

// Takes a first copy's block into app's settings. False when fewer bytes
// arrived than the block holds, or the block is not one of this version.
bool DecodeSettingsBlock(std::string_view block, ProgramRecords& app);

// Joins the running copies of the program in environment's runtime
// directory. For a second copy the first copy's block (or what arrived of
// it) is put into environment; none when the first copy did not answer in
// time, which is told: the profile then serves. The link lives as long as
// the program.
std::unique_ptr<platform::InstanceLink> JoinRunningCopies(StartupEnvironment& environment);

// A first copy serves a snapshot of its block from now on, at once whatever
// the program is doing; the snapshot follows the settings at each
// SettingsChanged.
void ServeSettingsBlock(platform::InstanceLink& link, ProgramRecords& records);

}  // namespace shell
