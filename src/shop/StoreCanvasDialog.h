#pragma once

#include <functional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "sdk/store/IStoreDialog.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace Game {

// Draws the store stand-in's confirmation dialog in the game's window with the canvas
// toolkit: a dimmed screen, and on it a panel with the product, its price and the buttons
// "Buy" and "Cancel". A button removes the dialog and gives the store its answer once; a
// new dialog replaces one still open, which then counts as cancelled, and so does the
// window going away.
//
// Life cycle: Create makes a persistent root object "StoreCanvas" with an overlay canvas
// above the game's and the ads' (sorting order kSortingOrder) and this component; the owner
// of the store hands it to PlatformStore::SetDialog and takes it back (SetDialog(nullptr))
// before the object dies. Main thread.
class StoreCanvasDialog : public engine::Component, public sdk::IStoreDialog {
  VELMOTH_COMPONENT(StoreCanvasDialog)

 public:
  static constexpr int kSortingOrder = 30010;

  static StoreCanvasDialog* Create(engine::World& world);

  void ShowPurchaseDialog(const sdk::StoreDialogRequest& request,
                          std::function<void(bool buy)> answer) override;

  bool IsOpen() const { return _open; }
  // The open dialog's parts, or null; for tests.
  engine::Text* TitleText() const { return _title.Get(); }
  engine::Text* PriceText() const { return _price.Get(); }
  engine::Button* BuyButton() const { return _buy.Get(); }
  engine::Button* CancelButton() const { return _cancel.Get(); }

  void OnDestroy() override;

 private:
  void Answer(bool buy);
  engine::SceneObject* MakeRect(const std::string& name, engine::SceneObject* parent);
  engine::Button* MakeButton(engine::SceneObject* parent, const std::string& label, float x,
                             bool buy);

  engine::SceneRef<engine::SceneObject> _root;
  engine::SceneRef<engine::Text> _title;
  engine::SceneRef<engine::Text> _price;
  engine::SceneRef<engine::Button> _buy;
  engine::SceneRef<engine::Button> _cancel;
  std::function<void(bool)> _answer;
  bool _open = false;
};

}  // namespace Game
