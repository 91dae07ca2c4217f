#pragma once
// Where the program keeps its files between launches, the one-time move from the older
// folder, and the safe way to replace a JSON file.
#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace game {

namespace fs = std::filesystem;

// The platform's per-user configuration directory joined with "Rozirozu"; not created here.
base::Result<fs::path> dataDir();
// dataDir() joined with the given relative parts.
base::Result<fs::path> dataPath(const fs::path& name);

// Copies every file of the older ~/.rozirozu folder into the data directory once.
void migrateOldData();
// The same with explicit folders (tests).
void migrateOldData(const fs::path& oldDir, const fs::path& newDir);

// Copies one file through a temporary file and a rename. Files that hold credentials are
// created owner-only. Only a regular file is copied (base::openRegularFile): a FIFO or a
// device in its place is refused, never waited on or read without end.
base::Status copyFile(const fs::path& source, const fs::path& target);

// Replaces path with the JSON text of value (two-space indent): the text goes to a temporary
// file beside it and is flushed to disk; the current file is kept as path.bak; then the
// temporary file is renamed over path. A reader always finds a complete file at path.
//
// The temporary file's name is unique to the writer, "<name>.<pid>-<n>.tmp", so that two running
// copies of the game never write into one temporary file. Temporary files left by a writer that
// no longer runs (killed mid-write) are removed by the next write of the same file.
base::Status writeJSONFile(const fs::path& path, const base::OrderedJson& value);
base::Status writeJSONFile(const fs::path& path, const base::Json& value);
// The same for text that is already encoded.
base::Status writeFileAtomically(const fs::path& path, const std::string& text);

// Moves a file that could not be read out of the way, to "<path>.corrupt", or "<path>.corrupt.1",
// ".2" and so on: the first of those names that is free, so that no earlier one is ever replaced.
// Gives the new path.
base::Result<fs::path> moveAside(const fs::path& path);

}  // namespace game
