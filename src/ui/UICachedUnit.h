#pragma once

#include <memory>
#include <string>

#include "engine/resources/ResourceRequest.h"
#include "engine/scene/SceneObject.h"

namespace engine {
class Template;
}

namespace Velmoth::Common::UI {

// The screen manager's cache entry of one screen name: its template (loaded at once or in
// the background) and its live instance. The instance is held by id, so a screen destroyed
// behind the manager's back reads as "no instance".
struct UICachedUnit {
  using TemplateRequest = engine::ResourceRequest<std::shared_ptr<const engine::Template>>;

  std::string templateName;
  std::shared_ptr<TemplateRequest> resourceRequest;
  std::shared_ptr<const engine::Template> asset;
  engine::ObjectId instanceId = 0;
  bool hasInstance = false;

  void Clear() {
    resourceRequest.reset();
    asset.reset();
    hasInstance = false;
    instanceId = 0;
  }
};

}  // namespace Velmoth::Common::UI
