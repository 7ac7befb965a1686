/*
 * Passes on the file's raw text or its read error, unparsed.
 */
#include "sdk/firebase/FileRemoteConfigSource.h"

#include "engine/core/FileRead.h"

namespace sdk {

engine::Result<std::string> FileRemoteConfigSource::Read() {
  return engine::ReadTextFile(_file, kMaxBytes);
}

}  // namespace sdk
