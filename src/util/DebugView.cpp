#include "src/util/DebugView.h"

namespace Game {

void DebugView::RegisterDebugCategory(const std::string& /*name*/, IDebugCategory* /*category*/,
                                      const std::vector<std::string>& /*keys*/) {}

void DebugView::RemoveDebugCategory(const std::string& /*name*/) {}

}  // namespace Game
