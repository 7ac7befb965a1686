#pragma once

#include <map>
#include <string>

#include "src/core/ResourceID.h"
#include "src/ui/UIController.h"

namespace engine {
class Text;
}

namespace Game {

class CheatField;
class PlayerProfile;

// The cheat screen ("CheatUI"), a debug panel the settings screen opens only when the game
// runs with cheats enabled: five number fields (current level, coins, and the Hint, Time
// and Undo counts) over the profile in ScreenContext, and a close button. Setup fills the
// fields with the stored values. At the end of an edit the field's text must be a 32-bit
// integer (CheatNumber) and a level at least 1: then it is stored (coins and boosters
// broadcast to the profile's listeners); otherwise nothing changes and the refusal text
// says why. Either way the field shows the stored value again. While the player types, a
// character or length the field turns away puts its reason on the refusal line too.
// Close closes; when the hide ends the screen is released. Made when shown, destroyed when
// released; main thread only.
class CheatUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(CheatUI)
 public:
  static constexpr const char* Name = "CheatUI";
  static constexpr const char* LevelTooLow = "Levels start at 1";

  // "inputLevel", "inputCoin", "inputHint", "inputTime", "inputUndo" (CheatField),
  // "textRefusal".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  void Setup();
  void OnLevelChanged();
  void OnCoinChanged();
  // `index` is a ResourceID value (Hint, Time or Undo).
  void OnBoosterChanged(int index);
  void TouchedClose();

  // Why the last edit was turned away; empty after an edit that was stored.
  std::string Refusal() const;

 private:
  PlayerProfile* Profile() const;
  void Refuse(const std::string& why);

  CheatField* _inputLevel = nullptr;
  CheatField* _inputCoin = nullptr;
  CheatField* _inputHint = nullptr;
  CheatField* _inputTime = nullptr;
  CheatField* _inputUndo = nullptr;
  engine::Text* _textRefusal = nullptr;
  std::string _refusal;
  std::map<ResourceID, CheatField*> _inputBoosterField;
};

}  // namespace Game
