/*
 * Turns one debug request word into a single line of JSON about the running game. Answer picks a
 * builder by exact match and adds the frame count; the builders read the world, the flow and its
 * controller, and "all" nests the screens, board and holder answers inside the state answer.
 * Nothing is cached between requests, so an answer shows the moment it was asked for. A missing
 * controller, holder or selection turns into absent keys, zeros, empty arrays or null rather than
 * an error.
 */
#include "app/DebugAnswers.h"

#include <nlohmann/json.hpp>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/flow/GameFlow.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/TutorialStep.h"
#include "src/probe/PickableObjects.h"
#include "src/probe/ScreenListing.h"
#include "src/ui/UIManager.h"

namespace Game {
namespace {

using nlohmann::json;

// Sent back with the answer to an unknown word. It does not drive the dispatch, so a new request
// needs an entry here and a branch in Answer.
constexpr const char* kRequests[] = {"ping", "state", "screens", "board", "holder", "all"};

// Engine screen points (origin bottom-left, pixel centres) as window pixels from the top-left.
json TopLeft(const engine::World& world, engine::Vector2 p) {
  // With a height of 1920, the bottom row's centre at y 0.5 becomes 1919.5 and truncates to 1919;
  // the top row's 1919.5 becomes 0.
  return {{"x", static_cast<int>(p.x)},
          {"y", static_cast<int>(static_cast<float>(world.ScreenHeight()) - p.y)}};
}

const char* StateName(const GameFlow& flow) {
  const auto state = flow.CurrentState();
  // Has to come before the switch, which dereferences the optional.
  if (!state) return "booting";
  switch (*state) {
    case GameFlow::GameState::Init:
      return "init";
    case GameFlow::GameState::Home:
      return "home";
    case GameFlow::GameState::Gameplay:
      return "gameplay";
    case GameFlow::GameState::Tutorial:
      return "tutorial";
  }
  // Reached only by a value outside the four cases; having no default lets the compiler warn when
  // an enumerator is added.
  return "unknown";
}

json State(const engine::World& world, const GameFlow& flow) {
  json out;
  out["state"] = StateName(flow);
  // Without a profile these keys are left out altogether, so a driver has to test for them.
  if (const PlayerProfile* profile = flow.Profile()) {
    out["level"] = profile->CurrentLevel();
    out["coins"] = profile->Coin();
    out["stars"] = profile->Star();
    out["coin_in_bank"] = profile->CoinInBank();
  }
  out["screen"] = {{"width", world.ScreenWidth()}, {"height", world.ScreenHeight()}};
  auto* manager = Velmoth::Common::UI::UIManager::Instance();
  out["interactable"] = manager && manager->IsUIInteractable();
  const GameplayController* c = flow.Controller();
  // No controller means no "play" key. The level and stars inside "play" come from the controller,
  // those outside it from the profile.
  if (!c) return out;
  json play;
  play["level"] = c->CurrentLevelData().Index;
  play["over"] = c->IsOver();
  play["paused"] = c->IsPause();
  play["timer"] = c->CurrentTimer();
  play["stars"] = c->Stars();
  play["picks_under_way"] = c->PicksUnderWay();
  play["collections_under_way"] = c->CollectionsUnderWay();
  play["pending_drops"] = c->PendingDrops();
  if (const TutorialStep* t = c->Tutorial())
    play["tutorial"] = {{"step", t->Step()}, {"steps", t->StepCount()}};
  out["play"] = std::move(play);
  return out;
}

json Button(const engine::World& world, const ListedButton& b) {
  // The rectangle's Y is its lower edge measured from the bottom, so top is the height minus (Y +
  // Height): on a screen 1000 high, Y 100 and Height 50 give 850.
  const json center = TopLeft(world, b.Center);
  return {{"path", b.Path},
          {"label", b.Label},
          {"x", center["x"]},
          {"y", center["y"]},
          {"rect",
           {{"left", static_cast<int>(b.X)},
            {"top", static_cast<int>(static_cast<float>(world.ScreenHeight()) - (b.Y + b.Height))},
            {"width", static_cast<int>(b.Width)},
            {"height", static_cast<int>(b.Height)}}},
          {"interactable", b.Interactable},
          {"reachable", b.Reachable}};
}

json Screen(const engine::World& world, const ListedScreen& s) {
  // Created as arrays so that a screen without texts or buttons yields [] and not null.
  json texts = json::array();
  for (const auto& t : s.Texts) texts.push_back({{"path", t.Path}, {"text", t.Text}});
  json buttons = json::array();
  for (const auto& b : s.Buttons) buttons.push_back(Button(world, b));
  return {{"name", s.Name},       {"layer", s.Layer},         {"visible", s.Visible},
          {"closing", s.Closing}, {"animation", s.Animation}, {"animating", s.Animating},
          {"alpha", s.Alpha},     {"texts", texts},           {"buttons", buttons}};
}

json Screens(engine::World& world) {
  const ScreenStackListing listing = ScreenListing::List(world);
  json screens = json::array();
  for (const auto& s : listing.Screens) screens.push_back(Screen(world, s));
  json overlays = json::array();
  for (const auto& s : listing.Overlays) overlays.push_back(Screen(world, s));
  return {{"interactable", listing.Interactable}, {"screens", screens}, {"overlays", overlays}};
}

json Board(const engine::World& world, const GameplayController* c) {
  json objects = json::array();
  json out;
  if (c) {
    for (const PickableObject& o : PickableObjects::List(*c)) {
      json entry = TopLeft(world, o.ScreenPoint);
      entry["object"] = o.Object;
      entry["id"] = o.ID;
      entry["tutorial"] = o.TutorialTarget;
      entry["resting"] = o.Resting;
      objects.push_back(std::move(entry));
    }
  }
  out["objects"] = std::move(objects);
  out["on_board"] = c && c->Board() ? c->Board()->ObjectCount() : 0;
  const GObject* selected = c && c->Player() ? c->Player()->SelectedItem() : nullptr;
  // The key is present even with nothing selected, holding null.
  out["selected"] =
      selected ? json{{"object", selected->Object().Id()}, {"id", selected->ID}} : json(nullptr);
  return out;
}

json Holder(const GameplayController* c) {
  json objects = json::array();
  const GHolder* holder = c ? c->Holder() : nullptr;
  if (holder)
    for (const GObject* o : holder->GetHolderObjects())
      objects.push_back(
          {{"object", o->Object().Id()}, {"id", o->ID}, {"settled", !o->IsAnimation}});
  // Without a holder the answer keeps its shape, with 0 slots and an empty array.
  return {{"slots", holder ? holder->SlotCount() : 0}, {"objects", std::move(objects)}};
}

}  // namespace

std::string DebugAnswers::Answer(std::string_view request) const {
  json out;
  const GameplayController* c = _flow.Controller();
  if (request == "ping") {
    out["ok"] = true;
  } else if (request == "state") {
    out = State(_world, _flow);
  } else if (request == "screens") {
    out = Screens(_world);
  } else if (request == "board") {
    out = Board(_world, c);
  } else if (request == "holder") {
    out = Holder(c);
  } else if (request == "all") {
    out = State(_world, _flow);
    out["screens"] = Screens(_world);
    out["board"] = Board(_world, c);
    out["holder"] = Holder(c);
  } else {
    out["error"] = "unknown request '" + std::string(request) + "'";
    out["requests"] = kRequests;
  }
  // Added after the branches because several of them assign a whole new object to out, which would
  // drop a key set earlier.
  out["frame"] = _world.GetTime().FrameCount;
  // Texts come from data and requests from clients: bytes that are no UTF-8 are replaced, not
  // thrown on.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace Game
