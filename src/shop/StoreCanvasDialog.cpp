/*
 * Builds a modal purchase prompt out of canvas objects and turns a button press into one yes-or-no
 * call. ShowPurchaseDialog settles any earlier request, stores the new callback and lays out the
 * tree; the buttons lead to Answer, which tears the tree down and calls back. The flag _open
 * guards both endings, Answer and OnDestroy, so a request is not answered twice.
 */
#include "src/shop/StoreCanvasDialog.h"

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {

namespace {

// With the anchors on the parent's corners, SizeDelta is added to the parent's size: an inset of
// 10 gives -20 on each axis, which leaves 10 pixels free on every side.
void Fill(engine::RectTransform& rt, float inset = 0) {
  rt.AnchorMin = {0, 0};
  rt.AnchorMax = {1, 1};
  rt.Pivot = {0.5f, 0.5f};
  rt.AnchoredPosition = {0, 0};
  rt.SizeDelta = {-2 * inset, -2 * inset};
}

// Centred on its parent, `y` pixels above the centre.
void Place(engine::RectTransform& rt, float x, float y, float width, float height) {
  // Both anchors sit on one point, so SizeDelta is the size itself and does not depend on the
  // parent's.
  rt.AnchorMin = rt.AnchorMax = {0.5f, 0.5f};
  rt.Pivot = {0.5f, 0.5f};
  rt.AnchoredPosition = {x, y};
  rt.SizeDelta = {width, height};
}

engine::Text* AddText(engine::SceneObject& o, std::string text, float size, engine::Color color) {
  auto* t = o.AddComponent<engine::Text>();
  t->SetText(std::move(text));
  t->FontSize = size;
  t->Alignment = engine::TextAnchor::MiddleCenter;
  // Text takes no touches, so a press on a button's label reaches the button's image beneath it.
  t->RaycastTarget = false;
  t->SetColor(color);
  return t;
}

}  // namespace

StoreCanvasDialog* StoreCanvasDialog::Create(engine::World& world) {
  engine::SceneObject* root = world.CreateObject("StoreCanvas");
  // Scene swaps destroy the roots that are not persistent; this one has to outlive them with its
  // open request.
  root->SetPersistent(true);
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>()->SetSortingOrder(kSortingOrder);
  // Laid out at the game's reference resolution, so the dialog keeps its size on any screen.
  root->AddComponent<engine::CanvasScaler>();
  return root->AddComponent<StoreCanvasDialog>();
}

engine::SceneObject* StoreCanvasDialog::MakeRect(const std::string& name,
                                                 engine::SceneObject* parent) {
  // A null parent puts the new object directly under the dialog's own object, so it goes when that
  // object goes.
  engine::SceneObject* o = GetWorld().CreateObject(name, parent ? parent : &Object());
  o->AddComponent<engine::RectTransform>();
  return o;
}

engine::Button* StoreCanvasDialog::MakeButton(engine::SceneObject* parent, const std::string& label,
                                              float x, bool buy) {
  engine::SceneObject* o = MakeRect(label, parent);
  // The centre offsets are -190 and 190 with a width of 320, so the buttons span -350 to -30 and
  // 30 to 350: a gap of 60, inside the 860 wide panel.
  Place(*o->GetComponent<engine::RectTransform>(), x, -220, 320, 130);
  o->AddComponent<engine::UiImage>()->SetColor(buy ? engine::Color{0.0f, 0.53f, 0.33f, 1}
                                                   : engine::Color{0.85f, 0.85f, 0.85f, 1});
  auto* button = o->AddComponent<engine::Button>();
  // The raw `this` holds because the button lives in the tree below this component's object.
  button->OnClick.Subscribe([this, buy] { Answer(buy); });
  engine::SceneObject* text = MakeRect("Label", o);
  Fill(*text->GetComponent<engine::RectTransform>());
  AddText(*text, label, 54, buy ? engine::Color::White() : engine::Color::Black());
  return button;
}

void StoreCanvasDialog::ShowPurchaseDialog(const sdk::StoreDialogRequest& request,
                                           std::function<void(bool)> answer) {
  // Refuses a request that is still open before its callback is overwritten; does nothing when
  // none is open.
  Answer(false);
  _answer = std::move(answer);
  _open = true;

  engine::SceneObject* root = MakeRect("StoreDialog", nullptr);
  Fill(*root->GetComponent<engine::RectTransform>());
  // Dims the game and takes every touch: the dialog is modal.
  root->AddComponent<engine::UiImage>()->SetColor({0, 0, 0, 0.6f});
  _root = root;

  engine::SceneObject* panel = MakeRect("Panel", root);
  Place(*panel->GetComponent<engine::RectTransform>(), 0, 0, 860, 700);
  panel->AddComponent<engine::UiImage>()->SetColor({1, 1, 1, 1});

  // Positive y is up. In the 700 high panel the rows span 230 to 310 (store), 70 to 210 (title)
  // and -70 to 50 (price), above the buttons, which end at -155.
  engine::SceneObject* store = MakeRect("Store", panel);
  Place(*store->GetComponent<engine::RectTransform>(), 0, 270, 800, 80);
  AddText(*store, "Test Store", 40, {0.35f, 0.35f, 0.4f, 1});
  engine::SceneObject* title = MakeRect("Title", panel);
  Place(*title->GetComponent<engine::RectTransform>(), 0, 140, 800, 140);
  _title = AddText(*title, request.Title, 64, {0.1f, 0.1f, 0.12f, 1});
  engine::SceneObject* price = MakeRect("Price", panel);
  Place(*price->GetComponent<engine::RectTransform>(), 0, -10, 800, 120);
  _price = AddText(*price, request.Price, 72, {0.0f, 0.45f, 0.28f, 1});

  _cancel = MakeButton(panel, "Cancel", -190, false);
  _buy = MakeButton(panel, "Buy", 190, true);
}

void StoreCanvasDialog::Answer(bool buy) {
  if (!_open) return;
  // Cleared before the callback runs, so a second press or a nested call returns at the check
  // above.
  _open = false;
  if (engine::SceneObject* root = _root.Get()) GetWorld().Destroy(root);
  _root = nullptr;
  _title = nullptr;
  _price = nullptr;
  _buy = nullptr;
  _cancel = nullptr;
  // The callback leaves the member before it is called, so one that opens the next dialog from a
  // button press does not have its new _answer wiped here. A moved-from std::function has an
  // unspecified value, hence the explicit null.
  auto answer = std::move(_answer);
  _answer = nullptr;
  if (answer) answer(buy);
}

// Unlike Answer, this leaves the tree alone: it hangs under this object and goes with it.
void StoreCanvasDialog::OnDestroy() {
  // The window going away cancels the purchase, so the store ends it.
  auto answer = std::move(_answer);
  _answer = nullptr;
  const bool wasOpen = _open;
  _open = false;
  if (wasOpen && answer) answer(false);
}

}  // namespace Game
