#pragma once

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "src/ui/widgets/UIToggleBase.h"

namespace engine {
class UiImage;
struct Sprite;
}  // namespace engine

namespace Velmoth::UI {

// An on/off switch drawn by an icon: `_icon` shows the "spriteOn" picture while on and
// "spriteOff" while off (sprite names from the SpriteCatalog). An optional background
// image (`_optImage`) can take another picture and tint.
class UIToggle : public UIToggleBase {
  VELMOTH_COMPONENT(UIToggle)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // Picture and tint of the background image; nothing without one.
  void SetSpriteBackground(std::shared_ptr<engine::Sprite> sprite);
  void SetColor(const engine::Color& color);

 protected:
  void ShowState() override;

 private:
  engine::UiImage* _optImage = nullptr;
  engine::UiImage* _icon = nullptr;
  std::string _spriteOnName;
  std::string _spriteOffName;
  std::shared_ptr<engine::Sprite> _spriteOn;
  std::shared_ptr<engine::Sprite> _spriteOff;
};

}  // namespace Velmoth::UI
