// The compression stage of a Send: the order files go to tozukzip as one
// archive, awaited while its status offers Cancel; and the switch that the
// Compression dialog sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dispatch/pipeline.h"
#include "platform/process.h"

namespace dispatch {

// The staging directories' prefix, for the removal of killed Sends' ones.
inline constexpr const char* kStagingPrefix = "tozuk-stage-";

// The compression hook of the pipeline: true when a non-empty archive lies
// at session.archive_path (its size in session.archive_size).
bool RunCompression(DispatchContext& context, SendSession& session);

// The compression switch and the archiver's path in force, stored where
// they changed.
void StoreCompression(shell::Settings& settings, bool on, const std::string& path);

}  // namespace dispatch
