// The tutorial script as a file brings it: parsed, then checked against levels of a few
// sizes. A script accepted for a level must give every object a position and every step an
// object, or the tutorial would read past its positions or wait for an object never placed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "src/gameplay/TutorialData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = Game::TutorialData::FromJson(text, "Fuzz/tutorial_data");
  if (!parsed) return 0;
  for (int objects : {0, 3, 9, static_cast<int>(parsed->Positions.size())}) {
    if (!parsed->CheckObjectCount(objects, "Fuzz/tutorial_data")) continue;
    // Accepted: every step and every object has a position.
    for (int32_t step : parsed->Steps)
      if (step < 0 || step >= objects) __builtin_trap();
    if (parsed->Positions.size() < static_cast<size_t>(objects)) __builtin_trap();
  }
  return 0;
}
