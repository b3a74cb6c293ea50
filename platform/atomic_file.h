#pragma once
// Writes a whole file so that readers see the old content or the new one, never half of it:
// a temporary file beside it, fsync, rename. The file is readable by its owner only.
#include <filesystem>
#include <string_view>

namespace platform {

// Creates the parent folders if needed; false when anything failed (the old file is then intact).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace platform
