// The player's saved texts and the resource records: the first byte picks the reader, the
// resource configuration table or a saved date in the fixed form (which must read back as
// it was written).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/util/DateText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    (void)Game::ResourceConfigs::Parse(text, "Fuzz/resource_configs");
    return 0;
  }
  auto date = Game::DateText::Parse(text);
  if (date) {
    auto again = Game::DateText::Parse(Game::DateText::Format(*date));
    if (!again || *again != *date) std::abort();
  }
  return 0;
}
