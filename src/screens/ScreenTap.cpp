/*
 * Gates button handlers on the closing state, tested before the sound so refused taps stay silent.
 */
#include "src/screens/ScreenTap.h"

#include "src/ui/UIController.h"
#include "src/ui/widgets/UITapSound.h"

namespace Game::Screens {

bool TapIfOpen(const Velmoth::Common::UI::UIController& screen) {
  if (screen.IsClosing()) return false;
  UITapSound::Play();
  return true;
}

}  // namespace Game::Screens
