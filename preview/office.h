// LibreOffice Impress without its window, as this program runs it on a
// presentation from outside: into PDF, under limits of its own, with a
// profile of the caller's (never the user's own, and beside a LibreOffice
// the user has open).
#pragma once

#include <memory>
#include <string>

#include "platform/limited_program.h"

namespace preview {

// soffice along PATH; empty when LibreOffice is not installed.
std::string FindOffice();
// What is missing where it is not: "LibreOffice Impress, which converts
// presentations, is not installed (Debian package ...)".
std::string OfficeMissing();

// LibreOffice tells no progress: its seconds are the whole conversion's.
// Its address space at most (a heavy deck), and at least (below that a
// deck of some size fails).
inline constexpr platform::ProgramLimits kOfficeLimits{120, 3, uint64_t{8} << 30,
                                                       uint64_t{512} << 20};
inline constexpr uint64_t kOfficeLeastMemory = uint64_t{2} << 30;

// Conversions side by side on a machine: how many at once (at most one a
// processor), and LibreOffice's limits in each, their address spaces
// together no more than the memory; one runs, with the least, on a machine
// that has less.
struct OfficeShare {
  int at_once;
  platform::ProgramLimits limits;
};
OfficeShare ShareOfMachine(uint64_t memory_bytes, int processors);

// The presentation made into input.pdf in the run's scratch directory, with
// its profile in profile_directory (made at the first run, kept).
std::unique_ptr<platform::LimitedProgram> StartOfficeToPdf(const std::string& office,
                                                           const std::string& presentation,
                                                           const std::string& profile_directory,
                                                           const platform::ProgramLimits& limits,
                                                           platform::LineWatcher watcher = {});
// The PDF an ended run made; empty when it made none.
std::string OfficePdf(const platform::LimitedProgram& run);

}  // namespace preview
