#pragma once
// Whole-file reads of content and writes into the data folder that a hostile file system cannot
// turn against the game: reads take only regular files up to a size cap (a FIFO or a device
// where an asset should be would block or never end), and writes never go through a symbolic
// link (a link planted in the data folder would aim the game's writes at another file).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The largest content file read whole, in bytes (64 MiB; the biggest shipped asset is 3 MB).
inline constexpr std::uintmax_t MAX_CONTENT_FILE_BYTES = std::uintmax_t{64} << 20;

// The file's bytes, or nothing: silently when there is no such file, logged (with `who` and the
// path) when it is not a regular file, is over `maxBytes`, or cannot be read.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, const std::string& who,
                                           std::uintmax_t maxBytes = MAX_CONTENT_FILE_BYTES);

// Replaces `file` with `text` whole: a new temporary file beside it, flushed, synced, renamed over
// it, so a crash leaves the old or the new file. Refused (logged) when `file` is a symbolic link or
// not a regular file. False, with an error logged under `who`, when nothing was written.
bool ReplaceFile(const std::filesystem::path& file, std::string_view text, const std::string& who);

// Appends `text` to `file`, creating it; refused (logged) when `file` is a symbolic link or not a
// regular file. False, with an error logged under `who`, when the text was not written whole.
bool AppendToFile(const std::filesystem::path& file, std::string_view text, const std::string& who);

}  // namespace platform
