/*
 * Walks the player through the scripted picks with one counter, _step, that indexes a list of
 * registered objects sorted by number. Objects have to be registered before Start, which checks
 * that the list is complete. Start and FinishStep hand the director a routine that announces the
 * current step a frame later, while CanSelect compares a pick with the entry at the same index.
 */
#include "src/gameplay/TutorialStep.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/ITutorialDirector.h"

namespace Game {

using Created = engine::Result<std::unique_ptr<TutorialStep>>;

// The char behind _alive carries no data. _alive is its only owner, so weak pointers made from it
// expire when this object is destroyed.
TutorialStep::TutorialStep(ITutorialDirector& director, IGameplayEvents& events, TutorialData data,
                           std::string source)
    : _data(std::move(data)),
      _director(director),
      _events(events),
      _source(std::move(source)),
      _alive(std::make_shared<char>()) {}

TutorialStep::~TutorialStep() = default;

// Parsing and the level check both come before construction, so a script that does not fit the
// level never yields a TutorialStep.
Created TutorialStep::FromText(ITutorialDirector& director, IGameplayEvents& events,
                               std::string_view text, std::string_view source, int objectCount) {
  auto data = TutorialData::FromJson(text, source);
  if (!data) return Created::Fail(data.ErrorMessage());
  if (auto fits = data->CheckObjectCount(objectCount, source); !fits)
    return Created::Fail(fits.ErrorMessage());
  return std::make_unique<TutorialStep>(director, events, std::move(data).Value(),
                                        std::string(source));
}

Created TutorialStep::Load(ITutorialDirector& director, IGameplayEvents& events, int objectCount) {
  auto text = engine::Resources::LoadText(TutorialData::ResourcePath);
  if (!text) return Created::Fail(text.ErrorMessage());
  return FromText(director, events, *text, TutorialData::ResourcePath, objectCount);
}

engine::Vector3 TutorialStep::GetPositionByIndex(int index) const {
  VELMOTH_ASSERT(index >= 0 && static_cast<size_t>(index) < _data.Positions.size(),
                 "TutorialStep::GetPositionByIndex: no position for this object number");
  return _data.Positions[static_cast<size_t>(index)];
}

// Steps keeps the script's order, so it is searched linearly, while the registered list is kept
// sorted. With Steps 7, 2, 5, objects registered in any order end up as 2, 5, 7, and step 0 leads
// to object 2.
void TutorialStep::AddTutorialObject(int index, GObject* obj) {
  if (std::find(_data.Steps.begin(), _data.Steps.end(), index) == _data.Steps.end()) return;
  // Finds the first entry whose number is not below `index`. Inserting there keeps the list
  // sorted, and a duplicate would sit at exactly this place, which is what the assertion looks at.
  auto at = std::lower_bound(_objTutorials.begin(), _objTutorials.end(), index,
                             [](const auto& entry, int n) { return entry.first < n; });
  VELMOTH_ASSERT(at == _objTutorials.end() || at->first != index,
                 "TutorialStep::AddTutorialObject: this object number is registered already");
  _objTutorials.insert(at, {index, engine::SceneRef<GObject>(obj)});
}

std::vector<GObject*> TutorialStep::TutorialObjects() const {
  std::vector<GObject*> objects;
  objects.reserve(_objTutorials.size());
  for (const auto& [number, obj] : _objTutorials) objects.push_back(obj.Get());
  return objects;
}

void TutorialStep::Start() {
  // Every step number is a registered number (AddTutorialObject keeps only those), so a
  // full list with every object alive covers every step.
  const std::vector<GObject*> objects = TutorialObjects();
  const bool complete =
      objects.size() == _data.Steps.size() &&
      std::none_of(objects.begin(), objects.end(), [](GObject* o) { return o == nullptr; });
  if (!complete) {
    // Only living objects are counted, so the logged number can be lower than the number
    // registered.
    engine::Log::Error(
        "{}: {} of the {} objects of \"Steps\" are on the board; the tutorial cannot be played "
        "and ends",
        _source, std::count_if(objects.begin(), objects.end(), [](GObject* o) { return o; }),
        _data.Steps.size());
    _director.FinishTutorial();  // may destroy this
    return;
  }
  _director.RunRoutine(RoutineStep(_alive));
}

// Null is refused first: the reference to a destroyed object yields null, and a null argument
// would otherwise match it. The size test covers calls made before the objects are registered.
bool TutorialStep::CanSelect(const GObject* obj3d) const {
  if (!obj3d || IsFinished() || static_cast<size_t>(_step) >= _objTutorials.size()) return false;
  return _objTutorials[static_cast<size_t>(_step)].second.Get() == obj3d;
}

void TutorialStep::FinishStep() {
  if (IsFinished()) return;
  _director.HideHighlightObjects();
  // The counter moves at once, so CanSelect accepts the next object before its ring appears. With
  // 3 steps, moving to 1 and 2 starts a routine, and moving to 3 finishes the tutorial.
  ++_step;
  if (!IsFinished()) {
    _director.RunRoutine(RoutineStep(_alive));
    return;
  }
  _director.FinishTutorial();  // may destroy this
}

// `alive` is taken by value so that it lives in the coroutine's own frame. That frame holds `this`
// only as a plain pointer, so expired() has to be tested before IsFinished(), which reads _step.
engine::Routine TutorialStep::RoutineStep(std::weak_ptr<void> alive) {
  co_await engine::NextFrame();
  // The tutorial may have been dropped (level left, last step done) while this waited.
  if (alive.expired() || IsFinished()) co_return;
  // _step is read after the wait, so the event and the ring both use the step that is current when
  // the routine resumes.
  _events.TrackTutorialStep(_step);
  _director.HighlightObjectIndex(_step);
}

}  // namespace Game
