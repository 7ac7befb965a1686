// A play script text, as --script reads it from a file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/launch/PlayScript.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)Game::PlayScript::Parse(text, "fuzz.json");
  return 0;
}
