/*
 * Keeps the in-level screen in step with the level and the player's profile. Booster buttons are
 * filled from the profile and the economy rules, so Setup must come before LoadLevel. Afterwards
 * stock changes arrive through OnBoosterChanged while the screen is registered, and clicks go out
 * through the handlers given to Setup. The screen also turns its layout anchors into screen points
 * and flies a booster's picture onto its button, keeping handles to those timelines so that
 * OnDestroy can stop them.
 */
#include "src/screens/PlayUI.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/UIBtnBooster.h"
#include "src/screens/UICombo.h"
#include "src/ui/widgets/UITapSound.h"
#include "src/util/MathUtils.h"

namespace Game {

PlayUI::~PlayUI() {
  StopListening();
}

void PlayUI::Fields(engine::FieldVisitor& v) {
  v.Ref("BlockUp", BlockUp);
  v.Ref("BlockDown", BlockDown);
  v.Ref("BlockLeft", BlockLeft);
  v.Ref("BlockRight", BlockRight);
  v.Ref("BlockHolder", BlockHolder);
  v.Ref("TextDuration", TextDuration);
  v.Ref("textLevel", _textLevel);
  v.Ref("TransformStar", TransformStar);
  v.Ref("textStars", _textStars);
  v.Ref("ComboUI", ComboUI);
  v.Ref("FooterUI", FooterUI);
  v.Ref("btnBoosters", _btnBoosters);
  v.Ref("rectAdBorder", _rectAdBorder);
  v.Ref("tutorialObjects", _tutorialObjects);
  v.Ref("spriteSample", _spriteSample);
}

void PlayUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedPause", this, &PlayUI::TouchedPause);
  registry.Add("TouchedExport", this, &PlayUI::TouchedExport);
}

void PlayUI::OnDestroy() {
  StopListening();
  // The landing callbacks capture this screen, so the timelines must not outlive it.
  for (engine::TweenHandle& t : _introductions) t.Kill(false);
  _introductions.clear();
}

void PlayUI::Setup(PlayerProfile& profile, const EconomyRules& economy,
                   std::function<void()> onPause, std::function<void(ResourceID)> onBooster) {
  // Leaves the old profile while _profile still points to it; after the assignment below it could
  // no longer be reached.
  if (_profile && _profile != &profile) StopListening();
  _profile = &profile;
  _economy = &economy;
  _onPause = std::move(onPause);
  _onBooster = std::move(onBooster);
  _profile->RegisterProfileListener(this);
  _listening = true;
}

void PlayUI::StopListening() {
  // Once only: a screen released (UIRemoved) may be destroyed later, after the profile
  // it listened to has gone.
  if (!_listening) return;
  _listening = false;
  if (_profile) _profile->RemoveProfileListener(this);
}

void PlayUI::OnUIRemoved() {
  StopListening();
}

void PlayUI::SetAdBorderPosition(float offsetY) {
  if (!_rectAdBorder) {
    engine::Log::Warning("PlayUI: no banner border in the screen");
    return;
  }
  _rectAdBorder->Object().SetActive(true);
  // Height 0 means no banner and adds no margin: 0 gives 0, while 100 gives 125.
  const float y = offsetY == 0 ? 0.0f : offsetY + AdBorderMargin;
  const engine::Vector2 position{_rectAdBorder->AnchoredPosition.x, y};
  _rectAdBorder->AnchoredPosition = position;
  if (FooterUI) FooterUI->AnchoredPosition = position;
  // Taken after the move, because ScreenPointOf lays the border out again and so returns its new
  // place.
  _adBorderScreenPosY = ScreenPointOf(_rectAdBorder).y;
}

engine::Vector2 PlayUI::ScreenPointOf(engine::RectTransform* anchor) const {
  if (!anchor) return {0, 0};
  anchor->Rect();  // lays out the chain above, so the position is current
  const engine::Vector3 world = anchor->GetTransform().Position();
  engine::Canvas* canvas = anchor->GetCanvas();
  // An anchor may sit in a nested canvas; the conversion to pixels is done by the root one.
  // Without a canvas the world x and y are returned unchanged.
  if (canvas) canvas = canvas->RootCanvas();
  return canvas ? canvas->WorldToScreen(world) : engine::Vector2(world.x, world.y);
}

UIBtnBooster* PlayUI::FirstButton(ResourceID type) const {
  for (UIBtnBooster* b : _btnBoosters)
    if (b && b->Type == type) return b;
  return nullptr;
}

engine::Vector3 PlayUI::GetBoosterPosition(ResourceID type) const {
  UIBtnBooster* b = FirstButton(type);
  return b ? b->GetTransform().Position() : engine::Vector3(0);
}

void PlayUI::Reset() {
  SetStars(0);
}

void PlayUI::SetStars(int stars) {
  if (_textStars) _textStars->SetText(std::to_string(stars));
}

// Fills one button with its unlock state, unlock level and stock, and can be repeated at any time
// to refresh it. The click handler is set even when the profile is not there yet, so the button
// still reports its taps.
void PlayUI::SetupButton(UIBtnBooster& button) {
  const ResourceID type = button.Type;
  if (_profile && _economy) {
    button.Setup(_economy->IsUnlockBooster(type), _profile->Configs().Get(type).LevelUnlock,
                 _profile->GetCountBooster(type));
  } else {
    engine::Log::Error("PlayUI: booster buttons set up before Setup gave the profile");
  }
  button.OnClicked = [this](ResourceID t) { OnClickBooster(t); };
}

void PlayUI::LoadLevel(int levelIndex) {
  if (_textLevel) _textLevel->SetText("Level " + std::to_string(levelIndex));
  for (UIBtnBooster* b : _btnBoosters)
    if (b) SetupButton(*b);
}

void PlayUI::CheckUnlockBooster(ResourceID type) {
  for (UIBtnBooster* b : _btnBoosters)
    if (b && b->Type == type) SetupButton(*b);
}

void PlayUI::EnableTutorial(bool enabled) {
  for (engine::SceneObject* o : _tutorialObjects)
    if (o) o->SetActive(!enabled);
}

void PlayUI::UpdateDuration(int totalSeconds) {
  if (!TextDuration) return;
  if (totalSeconds < 0) totalSeconds = 0;
  char text[32];
  // 125 seconds read "02:05"; from 100 minutes on the minutes simply take more digits.
  std::snprintf(text, sizeof text, "%02d:%02d", totalSeconds / 60, totalSeconds % 60);
  TextDuration->SetText(text);
}

int PlayUI::RoundSeconds(float seconds) {
  if (std::isnan(seconds)) return 0;
  // A double holds every int exactly, so the range checks below compare true limits and the final
  // cast cannot overflow.
  const double s = seconds;
  if (s >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (s <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  double whole = std::floor(s);
  const double rest = s - whole;
  // Halves move up only from an odd whole: 2.5 has whole 2 and stays, 3.5 has whole 3 and becomes
  // 4. Floor makes this hold below zero too: -1.5 has whole -2 and stays there.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(whole);
}

void PlayUI::EnableTouchBooster(ResourceID type, bool enabled) {
  if (UIBtnBooster* b = FirstButton(type)) b->EnableTouchBooster(enabled);
}

void PlayUI::EnableHintBooster(ResourceID type, bool enabled) {
  if (UIBtnBooster* b = FirstButton(type)) b->EnableHint(enabled);
}

ResourceID PlayUI::GetBoosterUnlock() const {
  if (!_economy) return ResourceID::None;
  for (UIBtnBooster* b : _btnBoosters)
    if (b && _economy->ReadyForUnlockBooster(b->Type)) return b->Type;
  return ResourceID::None;
}

void PlayUI::SetLevel(const std::string& level) {
  if (_textLevel) _textLevel->SetText(level);
}

void PlayUI::TouchedPause() {
  UITapSound::Play();
  if (_onPause) _onPause();
}

void PlayUI::OnBack() {
  // A key, not a button: no tap sound.
  if (_onPause) _onPause();
}

void PlayUI::OnClickBooster(ResourceID type) {
  if (_onBooster) _onBooster(type);
}

void PlayUI::TouchedExport() {
  if (OnExportLevel) OnExportLevel();
}

void PlayUI::PlayIntroduceBooster(ResourceID type, const engine::Vector3& startPos,
                                  std::function<void()> cb) {
  UIBtnBooster* button = nullptr;
  // No early exit: the last matching button wins, unlike FirstButton, which takes the first.
  for (UIBtnBooster* b : _btnBoosters)
    if (b && b->Type == type) button = b;
  if (!button || !_spriteSample) {
    engine::Log::Warning("PlayUI: no {} to fly booster {} onto; introduction skipped",
                         button ? "picture sample" : "button", ToString(type));
    // The callback still has to run, since the caller may be waiting for it to go on.
    if (cb) cb();
    return;
  }
  engine::SceneObject* copy =
      engine::Instantiator::Instantiate(*_spriteSample, _spriteSample->GetTransform().Parent());
  copy->SetActive(true);
  if (auto* image = copy->GetComponent<engine::UiImage>(); image && _profile) {
    const std::string& sprite = _profile->Configs().Get(type).Sprite;
    // With no sprite name in the configuration the copy keeps the sample's own picture.
    if (!sprite.empty()) image->SetSprite(engine::SpriteCatalog::Find("Sprites/" + sprite));
  }
  engine::Transform& t = copy->GetTransform();
  t.SetPosition(startPos);

  // Without an icon the button itself is the target, for both position and final scale.
  engine::Transform& icon = button->Icon ? button->Icon->GetTransform() : button->GetTransform();
  const engine::Vector3 sampleScale = _spriteSample->GetTransform().LocalScale();
  // Kept as a handle of its own, because its completion, not that of the whole sequence, marks the
  // landing.
  engine::TweenHandle path = engine::DoPath(
      t, MathUtils::GetPaths(startPos, icon.Position(), IntroPathDelta), IntroPathSeconds);
  engine::Sequence sequence = engine::Tween::Sequence();
  // The picture grows for 0.5 s, then moves and rescales together for 3 s, 3.5 s in all. The ease
  // is set on the whole sequence, so it shapes both parts as one movement.
  sequence.Append(engine::DoScale(t, sampleScale * IntroGrowScale, IntroGrowSeconds))
      .Append(path)
      .Join(engine::DoScale(t, icon.LocalScale(), IntroPathSeconds))
      .SetEase(engine::Ease::OutBack)
      .SetTarget(copy);
  // The eased timeline overshoots: the picture lands when the path first reaches its end.
  std::weak_ptr<engine::TweenBase> whole = engine::TweenHandle(sequence).Lock();
  // The copy may be destroyed before it lands; looking it up by id then finds nothing, where a
  // kept pointer would dangle.
  const engine::ObjectId copyId = copy->Id();
  path.OnComplete([this, whole, copyId, cb = std::move(cb)] {
    // The timeline stops first, so it no longer moves the picture that is destroyed next; the
    // callback runs last, with the picture already given up.
    engine::TweenHandle(whole.lock()).Kill(false);
    if (engine::SceneObject* landed = GetWorld().FindById(copyId)) GetWorld().Destroy(landed);
    if (cb) cb();
  });
  // Drops handles of ended introductions, so the list does not grow with each new one.
  std::erase_if(_introductions, [](const engine::TweenHandle& h) { return !h.IsActive(); });
  _introductions.push_back(sequence);
}

// Nothing here shows coins; the listener interface requires the method.
void PlayUI::OnCoinChanged(int /*newCoin*/) {}

void PlayUI::OnBoosterChanged(ResourceID type, int newCount) {
  // Only the stock text changes here; a change of the unlock state needs CheckUnlockBooster.
  if (UIBtnBooster* b = FirstButton(type)) b->UpdateCount(newCount);
}

}  // namespace Game
