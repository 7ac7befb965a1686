/*
 * Builds a panel with two text lines and feeds it from a first-in, first-out queue. Show queues a
 * notice and presents it at once if the panel is hidden; Update counts the shown notice down, then
 * presents the next one or hides the panel. The panel's active flag is itself the showing state,
 * so no second flag has to be kept in step. The panel and labels must be built before the first
 * Show, which Create sees to.
 */
#include "app/NoticeToast.h"

#include <algorithm>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Color.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {
namespace {

// A rectangle stretched across its parent's width and pinned to its top, `top` below it.
engine::RectTransform* TopBand(engine::SceneObject& object, float top, float height, float inset) {
  auto* rt = object.AddComponent<engine::RectTransform>();
  rt->AnchorMin = {0, 1};
  rt->AnchorMax = {1, 1};
  rt->Pivot = {0.5f, 1};
  rt->AnchoredPosition = {0, -top};
  // With the anchors stretched, the width here is relative to the parent's: an inset of 16 gives
  // -32, which leaves 16 free on each side.
  rt->SizeDelta = {-2 * inset, height};
  return rt;
}

engine::Text* Label(engine::World& world, engine::SceneObject& parent, const char* name, float top,
                    float height, float size, engine::Color color) {
  engine::SceneObject* o = world.CreateObject(name, &parent);
  o->SetLayer(engine::Layers::UI);
  TopBand(*o, top, height, 16);
  auto* text = o->AddComponent<engine::Text>();
  text->FontSize = size;
  text->Alignment = engine::TextAnchor::UpperLeft;
  text->SetColor(color);
  // A notice's words are shown as they are, never read as markup.
  text->RichText = false;
  return text;
}

}  // namespace

NoticeToast* NoticeToast::Create(engine::World& world) {
  engine::SceneObject* root = world.CreateObject("NoticeToast");
  root->SetPersistent(true);
  root->SetLayer(engine::Layers::UI);
  root->AddComponent<engine::RectTransform>();
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->SetSortingOrder(kSortingOrder);
  auto* toast = root->AddComponent<NoticeToast>();
  toast->Build();
  return toast;
}

void NoticeToast::Build() {
  engine::World& world = GetWorld();
  // Sizes follow the screen's height, as the game's screens scale with it.
  const float unit = std::max(1.0f, static_cast<float>(world.ScreenHeight()) / 960.0f);
  // On a screen 1920 high the unit is 2, so the panel starts 24 below the top and is 192 high;
  // below 960 the unit stays 1.
  engine::SceneObject* panel = world.CreateObject("Panel", &Object());
  panel->SetLayer(engine::Layers::UI);
  TopBand(*panel, 12 * unit, 96 * unit, 12 * unit);
  auto* background = panel->AddComponent<engine::UiImage>();
  background->SetColor({0.08f, 0.09f, 0.14f, 0.92f});
  _title = Label(world, *panel, "Title", 12 * unit, 30 * unit, 24 * unit, engine::Color::White());
  _text = Label(world, *panel, "Text", 44 * unit, 48 * unit, 19 * unit, {0.85f, 0.88f, 0.95f, 1});
  // An active panel counts as showing, so it has to start hidden or the first notice would be
  // queued instead of presented.
  panel->SetActive(false);
  _panel = panel;
}

void NoticeToast::Show(const sdk::PostedNotification& notice) {
  _waiting.push_back({notice.Notice.Title, notice.Notice.Text});
  if (!IsShowing()) {
    Present(_waiting.front());
    _waiting.pop_front();
  }
}

void NoticeToast::Update() {
  if (!IsShowing()) return;
  _timeLeft -= GetWorld().GetTime().UnscaledDeltaTime;
  if (_timeLeft > 0) return;
  if (_waiting.empty()) {
    _panel->SetActive(false);
    return;
  }
  Present(_waiting.front());
  _waiting.pop_front();
}

// Does nothing once the panel or a label is gone; the callers remove the notice from the queue all
// the same, so it is dropped, not retried. Otherwise the countdown restarts in full, whatever the
// previous notice overran.
void NoticeToast::Present(const Notice& notice) {
  if (!_panel.IsAlive() || !_title.IsAlive() || !_text.IsAlive()) return;
  _title->SetText(notice.Title);
  _text->SetText(notice.Text);
  _timeLeft = kShowSeconds;
  _panel->SetActive(true);
}

bool NoticeToast::IsShowing() const {
  return _panel.IsAlive() && _panel->ActiveSelf();
}

// The label keeps its last words after the panel is hidden, hence the check for showing first.
std::string NoticeToast::ShownTitle() const {
  return IsShowing() && _title.IsAlive() ? _title->GetText() : std::string();
}

std::string NoticeToast::ShownText() const {
  return IsShowing() && _text.IsAlive() ? _text->GetText() : std::string();
}

}  // namespace Game
