// The compression stage of a Send: the order files go to tozukzip as one
// archive, awaited while a status window offers Cancel; and the Compression
// dialog that switches it on and off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dispatch/pipeline.h"
#include "platform/process.h"
#include "platform/window.h"

namespace dispatch {

// The staging directories' prefix, for the removal of killed Sends' ones.
inline constexpr const char* kStagingPrefix = "tozuk-stage-";

// The compression hook of the pipeline: true when a non-empty archive lies
// at session.archive_path (its size in session.archive_size).
bool RunCompression(DispatchContext& context, SendSession& session);

// The compression switch and the archiver's path in force, stored where
// they changed.
void StoreCompression(shell::Settings& settings, bool on, const std::string& path);

intptr_t DPROCCOMPRESSION(DispatchContext& context, platform::Window& dialog,
                          const platform::Message& message);
// Menu command 103.
void ShowCompressionDialog(DispatchContext& context);

}  // namespace dispatch
