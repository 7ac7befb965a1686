/*
 * Registers the component classes of the screens with the engine's shared component registry, so
 * that templates can refer to them. Besides whole screens this covers the parts placed inside
 * them, such as the watch-ad button, the coin bar and the shop rows. A new component of this kind
 * needs its own line here.
 */
#include "src/screens/ScreenComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/CheatField.h"
#include "src/screens/CheatUI.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/LoadingUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PiggyBankUI.h"
#include "src/screens/PiggyCollectUI.h"
#include "src/screens/PrepareAdUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/QuitUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/SettingUI.h"
#include "src/screens/ShopUI.h"
#include "src/screens/TutorialUI.h"
#include "src/screens/UICoinBar.h"
#include "src/screens/UIShopBundle.h"
#include "src/screens/UIShopItem.h"
#include "src/screens/UIShopTimedOffer.h"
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
  registry.Register<CheatField>();
  registry.Register<CheatUI>();
  registry.Register<HomeUI>();
  registry.Register<LevelCompleteUI>();
  registry.Register<LoadingUI>();
  registry.Register<PiggyCollectUI>();
  registry.Register<PurchaseItemUI>();
  registry.Register<SettingUI>();
  registry.Register<ShopUI>();
  // The shop looks up a UIShopItem on each row it copies from a sample, so the row types have to
  // be registered as well as ShopUI itself. The bundle and timed offer rows are classes of their
  // own and get their own entries.
  registry.Register<UIShopItem>();
  registry.Register<UIShopBundle>();
  registry.Register<UIShopTimedOffer>();
  registry.Register<PiggyBankUI>();
  registry.Register<UICoinBar>();
}

}  // namespace Game
