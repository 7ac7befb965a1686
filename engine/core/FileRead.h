#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// Reads whole data files the game did not write itself (assets, scripts, catalogues).
// Only a regular file is read: a folder, a pipe or a device (a FIFO that never answers,
// /dev/zero that never ends) is refused without waiting on it. A file larger than
// `maxBytes` is refused without reading it all. Errors name the path and the reason.
// Any thread.
Result<std::string> ReadTextFile(const std::filesystem::path& path, size_t maxBytes);
Result<std::vector<uint8_t>> ReadBinaryFile(const std::filesystem::path& path, size_t maxBytes);

inline constexpr size_t KiB = 1024;
inline constexpr size_t MiB = 1024 * KiB;

}  // namespace engine
