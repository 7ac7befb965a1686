#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Closes the descriptor on every way out.
struct FileHandle {
  int Fd = -1;
  ~FileHandle() {
    if (Fd >= 0) ::close(Fd);
  }
};

template <class Container>
Result<Container> ReadCapped(const std::filesystem::path& path, size_t maxBytes) {
  FileHandle file;
  // Non-blocking, so opening a FIFO without a writer returns at once; the type is checked
  // on the opened file itself, so it cannot change between the check and the read.
  file.Fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.Fd < 0)
    return Error{fmt::format("{}: cannot open ({})", path.string(), std::strerror(errno))};
  struct stat info {};
  if (::fstat(file.Fd, &info) != 0)
    return Error{fmt::format("{}: cannot read ({})", path.string(), std::strerror(errno))};
  if (!S_ISREG(info.st_mode)) return Error{fmt::format("{}: not a regular file", path.string())};
  if (static_cast<uint64_t>(info.st_size) > maxBytes)
    return Error{fmt::format("{}: larger than {} bytes", path.string(), maxBytes)};

  Container data;
  data.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  // A file that grows while it is read is still cut at maxBytes + 1, to report it.
  for (;;) {
    if (filled == data.size()) {
      if (data.size() > maxBytes) break;
      data.resize(std::min(maxBytes + 1, std::max<size_t>(data.size() * 2, 4096)));
    }
    ssize_t got = ::read(file.Fd, data.data() + filled, data.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return Error{fmt::format("{}: cannot read ({})", path.string(), std::strerror(errno))};
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled > maxBytes)
    return Error{fmt::format("{}: larger than {} bytes", path.string(), maxBytes)};
  data.resize(filled);
  return data;
}

}  // namespace

Result<std::string> ReadTextFile(const std::filesystem::path& path, size_t maxBytes) {
  return ReadCapped<std::string>(path, maxBytes);
}

Result<std::vector<uint8_t>> ReadBinaryFile(const std::filesystem::path& path, size_t maxBytes) {
  return ReadCapped<std::vector<uint8_t>>(path, maxBytes);
}

}  // namespace engine
