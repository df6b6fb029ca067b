// Path and file helpers over native paths: "/" separates, a directory ends in
#include "platform/path_parts.h"
// "/", case is kept.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Appends "/" unless the path already ends in a separator; "" becomes "/".
void EnsureTrailingBackslash(std::string& path);

using platform::FileNamePart;

// Rewrites the path in place into its absolute, lexically normal form: a
// relative path is taken from the working directory, "." is dropped, ".."
// removes the directory before it, and going above the root empties the
// result. A trailing separator stays.
void CanonicalizePath(std::string& path);
// The same with the working directory given.
void CanonicalizePath(std::string& path, std::string_view working_directory);

// True when a file can be created in the directory (with or without its
// "/"); the probe file is removed again.
bool IsWritableDirectory(std::string_view directory);

// True when directory + name exists; no separator is inserted.
bool FileExistsIn(std::string_view directory, std::string_view name);

// True when directory + name was deleted.
bool DeleteFileIn(std::string_view directory, std::string_view name);

// A helper program's path: beside the program in a build tree, in
// ../lib/tozuk/ of an installation (out of PATH's way), and beside the
// program when neither holds it, so that a failure names that path.
std::string HelperProgramPath(const std::string& program_directory, std::string_view name);

}  // namespace shell
