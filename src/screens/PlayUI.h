#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"
#include "src/core/ResourceID.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/ui/UIController.h"

namespace engine {
class RectTransform;
class SceneObject;
class Text;
class Transform;
}  // namespace engine

namespace Game {

class EconomyRules;
class PlayerProfile;
class UIBtnBooster;
class UICombo;

// The play screen ("PlayUI"), over the board while a level is played: level title,
// countdown, star counter, combo display, pause button and the three booster buttons. Its
// layout also shapes the play area: the anchors BlockUp/Down/Left/Right lie on the edges
// of the free area where the board puts its walls, and BlockHolder where the holder sits;
// the bottom ones ride on the footer, which moves up above a banner.
//
// The play controller shows it, calls Setup with the profile and its two handlers, and
// releases it on exit; the screen is a profile listener from Setup until it is removed (or
// destroyed) and shows each booster's new stock on the first button of that type. The
// profile and the economy rules must outlive the screen's registration. Main thread only.
class PlayUI : public Velmoth::Common::UI::UIController, public IProfileListener {
  VELMOTH_COMPONENT(PlayUI)
 public:
  // The introduced booster's picture: it grows to IntroGrowScale × the sample's scale over
  // IntroGrowSeconds, then flies its curve (bow IntroPathDelta) onto the button's icon
  // while it takes the icon's scale, over IntroPathSeconds; the whole timeline eases out-back.
  static constexpr float IntroGrowScale = 1.2f;
  static constexpr float IntroGrowSeconds = 0.5f;
  static constexpr float IntroPathSeconds = 3.0f;
  static constexpr float IntroPathDelta = 3.0f;
  // The banner border sits this many canvas units above a banner of a given height.
  static constexpr float AdBorderMargin = 25.0f;

  engine::RectTransform* BlockUp = nullptr;
  engine::RectTransform* BlockDown = nullptr;
  engine::RectTransform* BlockLeft = nullptr;
  engine::RectTransform* BlockRight = nullptr;
  engine::RectTransform* BlockHolder = nullptr;
  // The countdown; the bonus-time clock and the bonus stars fly from and to it.
  engine::Text* TextDuration = nullptr;
  // The star counter's icon, where flying stars land.
  engine::RectTransform* TransformStar = nullptr;
  UICombo* ComboUI = nullptr;
  // The bottom bar: booster buttons, holder bar and the bottom anchors.
  engine::RectTransform* FooterUI = nullptr;
  // Run by the export button, when set.
  std::function<void()> OnExportLevel;

  ~PlayUI() override;

  void Fields(engine::FieldVisitor& v) override;
  // Adds TouchedPause and TouchedExport to the framework's handlers.
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  // Keeps the profile, the rules and both handlers and registers as profile listener.
  void Setup(PlayerProfile& profile, const EconomyRules& economy, std::function<void()> onPause,
             std::function<void(ResourceID)> onBooster);

  // A banner of height `offsetY` (canvas units; 0: none) appeared or changed: the border
  // shows and, with the footer, moves to y 0 (no banner) or offsetY + AdBorderMargin.
  void SetAdBorderPosition(float offsetY);
  // Screen y (pixels) of the border after the last SetAdBorderPosition.
  float AdBorderScreenPosY() const { return _adBorderScreenPosY; }

  // World position of the first button of `type`; the zero point when there is none.
  engine::Vector3 GetBoosterPosition(ResourceID type) const;
  engine::Vector3 GetIconBoosterPosition(ResourceID type) const { return GetBoosterPosition(type); }
  // Where an anchor of this screen is drawn, in screen pixels (origin bottom-left), after
  // refreshing its layout: what the board and the holder cast into the play area.
  engine::Vector2 ScreenPointOf(engine::RectTransform* anchor) const;

  // Stars back to 0.
  void Reset();
  void SetStars(int stars);
  // The title "Level {levelIndex}" and every booster button set up from the profile.
  void LoadLevel(int levelIndex);
  // The buttons of `type` set up again from the profile (after an introduction).
  void CheckUnlockBooster(ResourceID type);
  // Hides the elements the tutorial does without while `enabled`; shows them otherwise.
  void EnableTutorial(bool enabled);
  // The countdown "mm:ss" with whole minutes (not wrapped into hours: 3600 reads "60:00");
  // a negative time reads "00:00".
  void UpdateDuration(int totalSeconds);
  // Seconds to show for a countdown: rounded to the nearest whole second, halves to the
  // even one (0.4 → 0, 2.5 → 2, 3.5 → 4); not-a-number reads 0 and the int range bounds it.
  static int RoundSeconds(float seconds);
  void EnableTouchBooster(ResourceID type, bool enabled);
  // The first button of `type` starts or stops pulsing.
  void EnableHintBooster(ResourceID type, bool enabled);
  // The first button's type, in list order, whose booster is due to be introduced; None
  // when no booster is.
  ResourceID GetBoosterUnlock() const;
  void SetLevel(const std::string& level);
  // The pause button: tap sound, then the pause handler.
  void TouchedPause();
  void OnClickBooster(ResourceID type);
  void TouchedExport();
  // Flies the booster's picture from `startPos` (world space of the screen's canvas) onto
  // the icon of the last button of `type`; when it lands the picture goes and `cb` runs,
  // once. Without such a button `cb` runs at once (logged), so play is not left paused.
  void PlayIntroduceBooster(ResourceID type, const engine::Vector3& startPos,
                            std::function<void()> cb);

  // IProfileListener.
  void OnCoinChanged(int newCoin) override;
  void OnBoosterChanged(ResourceID type, int newCount) override;

  const std::vector<UIBtnBooster*>& Boosters() const { return _btnBoosters; }
  engine::Text* LevelText() const { return _textLevel; }
  engine::Text* StarsText() const { return _textStars; }
  engine::RectTransform* AdBorder() const { return _rectAdBorder; }
  engine::SceneObject* SpriteSample() const { return _spriteSample; }

 protected:
  // The back key (Escape, Android back) on the play screen asks for the pause menu
  // through the pause handler, as the pause button does.
  void OnBack() override;
  void OnUIRemoved() override;

 private:
  UIBtnBooster* FirstButton(ResourceID type) const;
  void SetupButton(UIBtnBooster& button);
  void StopListening();

  engine::Text* _textLevel = nullptr;
  engine::Text* _textStars = nullptr;
  std::vector<UIBtnBooster*> _btnBoosters;
  engine::RectTransform* _rectAdBorder = nullptr;
  std::vector<engine::SceneObject*> _tutorialObjects;
  engine::SceneObject* _spriteSample = nullptr;
  std::function<void()> _onPause;
  std::function<void(ResourceID)> _onBooster;
  float _adBorderScreenPosY = 0;

  PlayerProfile* _profile = nullptr;
  // Registered with _profile as a listener (from Setup until UIRemoved or destruction).
  bool _listening = false;
  const EconomyRules* _economy = nullptr;
  std::vector<engine::TweenHandle> _introductions;
};

}  // namespace Game
