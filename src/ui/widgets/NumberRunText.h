#pragma once

#include <string>

#include "src/ui/widgets/NumberCountUp.h"

namespace engine {
class Text;
}

namespace Game {

// Counts the number shown by the text beside it towards a new value (NumberCountUp). A new
// Run stops the one in progress and starts from the value shown. Values are written
// "#,##" style (1,234; 0 as "0").
class NumberRunText : public NumberCountUp {
  VELMOTH_COMPONENT(NumberRunText)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  void Run(int number) { RestartCount(number); }
  void SetValueWithoutRefresh(int value) { NumberCountUp::SetValueWithoutRefresh(value); }
  void RefreshNumberText(int value) override;
  void SetText(const std::string& text);

 private:
  engine::Text* _numberText = nullptr;
};

}  // namespace Game
