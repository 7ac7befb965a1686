#pragma once

#include <memory>
#include <string>

#include "engine/resources/ResourceRequest.h"
#include "engine/scene/SceneRef.h"

namespace engine {
class Template;
}

namespace Velmoth::Common::UI {

// The screen manager's cache entry of one screen name: its template (loaded at once or in
// the background) and its live instance. The instance is a reference, so a screen destroyed
// behind the manager's back reads as "no instance".
struct UICachedUnit {
  using TemplateRequest = engine::ResourceRequest<std::shared_ptr<const engine::Template>>;

  std::string templateName;
  std::shared_ptr<TemplateRequest> resourceRequest;
  std::shared_ptr<const engine::Template> asset;
  engine::SceneRef<engine::SceneObject> instance;

  void Clear() {
    resourceRequest.reset();
    asset.reset();
    instance.Reset();
  }
};

}  // namespace Velmoth::Common::UI
