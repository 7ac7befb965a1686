// A model catalogue text: parsed, and every entry it keeps built into its model and its
// shadow mesh, with the built vertices checked to be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/models/ModelCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  // Building a model costs milliseconds; long texts add no new paths, only time.
  if (size > 64 * 1024) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto catalogue = engine::ModelCatalogue::Parse(text, "Fuzz/catalogue");
  if (!catalogue) return 0;
  for (size_t i = 0; i < catalogue.Value().Count() && i < 8; ++i) {
    const engine::Model& model = catalogue.Value().ModelAt(i);
    (void)catalogue.Value().ShadowMeshAt(i);
    for (const auto& v : model.Mesh.Vertices)
      if (!std::isfinite(v.Position.x) || !std::isfinite(v.Position.y) ||
          !std::isfinite(v.Position.z))
        std::abort();
  }
  return 0;
}
