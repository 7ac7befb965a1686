#include "src/screens/CheatUI.h"

#include <string>

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/CheatField.h"
#include "src/screens/CheatNumber.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"

namespace Game {

void CheatUI::Fields(engine::FieldVisitor& v) {
  v.Ref("inputLevel", _inputLevel);
  v.Ref("inputCoin", _inputCoin);
  v.Ref("inputHint", _inputHint);
  v.Ref("inputTime", _inputTime);
  v.Ref("inputUndo", _inputUndo);
  v.Ref("textRefusal", _textRefusal);
}

void CheatUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedClose", this, &CheatUI::TouchedClose);
}

PlayerProfile* CheatUI::Profile() const {
  return GetWorld().System<ScreenContext>().Profile;
}

void CheatUI::Setup() {
  _inputBoosterField = {{ResourceID::Hint, _inputHint},
                        {ResourceID::Time, _inputTime},
                        {ResourceID::Undo, _inputUndo}};
  Refuse("");
  // Typing a field turns away says why on the red line at once; the edit goes on.
  for (CheatField* field : {_inputLevel, _inputCoin, _inputHint, _inputTime, _inputUndo})
    if (field) field->OnRefused = [this](const std::string& why) { Refuse(why); };
  PlayerProfile* profile = Profile();
  if (!profile) return;
  if (_inputLevel) {
    _inputLevel->SetText(std::to_string(profile->CurrentLevel()));
    _inputLevel->OnEndEdit = [this](const std::string&) { OnLevelChanged(); };
  }
  if (_inputCoin) {
    _inputCoin->SetText(std::to_string(profile->Coin()));
    _inputCoin->OnEndEdit = [this](const std::string&) { OnCoinChanged(); };
  }
  for (const auto& [type, field] : _inputBoosterField) {
    if (!field) continue;
    field->SetText(std::to_string(profile->GetCountBooster(type)));
    field->OnEndEdit = [this, type = type](const std::string&) {
      OnBoosterChanged(static_cast<int>(type));
    };
  }
}

void CheatUI::OnLevelChanged() {
  PlayerProfile* profile = Profile();
  if (!_inputLevel || !profile) return;
  auto value = CheatNumber::Parse(_inputLevel->GetText());
  if (!value.Ok()) {
    Refuse(value.ErrorMessage());
  } else if (value.Value() < 1) {
    Refuse(LevelTooLow);
  } else {
    profile->SetCurrentLevel(value.Value());
    Refuse("");
  }
  _inputLevel->SetText(std::to_string(profile->CurrentLevel()));
}

void CheatUI::OnCoinChanged() {
  PlayerProfile* profile = Profile();
  if (!_inputCoin || !profile) return;
  auto value = CheatNumber::Parse(_inputCoin->GetText());
  if (value.Ok()) {
    profile->SetCoin(value.Value());
    profile->BoardcastCoinChanged();
    Refuse("");
  } else {
    Refuse(value.ErrorMessage());
  }
  _inputCoin->SetText(std::to_string(profile->Coin()));
}

void CheatUI::OnBoosterChanged(int index) {
  PlayerProfile* profile = Profile();
  const auto type = static_cast<ResourceID>(index);
  auto it = _inputBoosterField.find(type);
  if (!profile || it == _inputBoosterField.end() || !it->second) return;
  CheatField* field = it->second;
  auto value = CheatNumber::Parse(field->GetText());
  if (value.Ok()) {
    profile->SetCountBooster(type, value.Value());
    profile->BoardcastBoosterChanged(type);
    Refuse("");
  } else {
    Refuse(value.ErrorMessage());
  }
  field->SetText(std::to_string(profile->GetCountBooster(type)));
}

void CheatUI::TouchedClose() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
}

std::string CheatUI::Refusal() const {
  return _refusal;
}

void CheatUI::Refuse(const std::string& why) {
  _refusal = why;
  if (_textRefusal) _textRefusal->SetText(why);
}

}  // namespace Game
