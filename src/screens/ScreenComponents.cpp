#include "src/screens/ScreenComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PrepareAdUI.h"
#include "src/screens/QuitUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/TutorialUI.h"
#include "src/screens/UnlockItemUI.h"

namespace Game {

void RegisterScreenComponents() {
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<BtnWatchAdUI>();
  registry.Register<PauseUI>();
  registry.Register<QuitUI>();
  registry.Register<MessageUI>();
  registry.Register<GameOverUI>();
  registry.Register<UnlockItemUI>();
  registry.Register<RewardUI>();
  registry.Register<TutorialUI>();
  registry.Register<PrepareAdUI>();
}

}  // namespace Game
