#pragma once

#include <functional>

#include "engine/routine/Routine.h"
#include "src/ui/UIController.h"

namespace engine {
class Text;
}

namespace Game {

// The short notice shown right before a paced interstitial ("PrepareAdUI", layer 0):
// "LOADING AD" with 0 to 3 dots cycling every `animFrameDuration` seconds (a template value).
// Setup(onReady, delay) starts the wait; the frame of the set-up adds no time, and in the
// first later frame at which the summed frame times reach `delay` the screen runs onReady
// once and is released at the end of that frame, with no hide animation. The caller pauses
// the music before and shows the ad from onReady. A second Setup restarts the wait with the
// new callback (the first is dropped). Made when shown, destroyed when released; main thread
// only.
class PrepareAdUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(PrepareAdUI)
 public:
  static constexpr const char* Name = "PrepareAdUI";
  static constexpr const char* LoadingText = "LOADING AD";
  static constexpr int MaxDots = 3;

  // "textLoading", "animFrameDuration".
  void Fields(engine::FieldVisitor& v) override;

  void Setup(std::function<void()> onReady, float delay);

  float AnimFrameDuration() const { return _animFrameDuration; }

 private:
  engine::Routine AnimationRoutine(float delay);
  void ShowDots(int dots);

  engine::Text* _textLoading = nullptr;
  float _animFrameDuration = 0.3f;
  std::function<void()> _onShow;
};

}  // namespace Game
