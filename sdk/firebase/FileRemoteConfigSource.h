#pragma once

#include <filesystem>

#include "sdk/firebase/IRemoteConfigSource.h"

namespace sdk {

// Remote values from a JSON file, read afresh at every fetch, so a developer can edit it
// while the game runs. Only a regular file of at most kMaxBytes is read.
class FileRemoteConfigSource : public IRemoteConfigSource {
 public:
  static constexpr size_t kMaxBytes = 1024 * 1024;

  explicit FileRemoteConfigSource(std::filesystem::path file) : _file(std::move(file)) {}
  engine::Result<std::string> Read() override;
  std::string Describe() const override { return _file.string(); }

 private:
  std::filesystem::path _file;
};

}  // namespace sdk
