#include "src/screens/LoadingUI.h"

#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"

namespace Game {

void LoadingUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textLoading", _textLoading);
}

}  // namespace Game
