/*
 * Packs rectangles and triangles into the one quad format, in the order they are added, so callers
 * need not handle two shapes.
 */
#include "engine/canvas/UiMeshBuilder.h"

namespace engine {

void UiMeshBuilder::AddRect(const std::shared_ptr<Image>& texture, const UiRect& rect,
                            Vector2 uvBottomLeft, Vector2 uvTopRight, Color tint) {
  // Empty or inverted rectangles are dropped, which lets callers pass collapsed cells unchecked.
  if (rect.Width <= 0 || rect.Height <= 0) return;
  UiQuad q;
  q.Texture = texture;
  q.Tint = tint;
  Vector2 mn = rect.Min(), mx = rect.Max();
  q.Position[0] = {mn.x, mn.y};
  q.Position[1] = {mx.x, mn.y};
  q.Position[2] = {mx.x, mx.y};
  q.Position[3] = {mn.x, mx.y};
  q.UV[0] = {uvBottomLeft.x, uvBottomLeft.y};
  q.UV[1] = {uvTopRight.x, uvBottomLeft.y};
  q.UV[2] = {uvTopRight.x, uvTopRight.y};
  q.UV[3] = {uvBottomLeft.x, uvTopRight.y};
  _quads.push_back(q);
}

void UiMeshBuilder::AddTriangle(const std::shared_ptr<Image>& texture, const Vector2 p[3],
                                const Vector2 uv[3], Color tint) {
  UiQuad q;
  q.Texture = texture;
  q.Tint = tint;
  for (int i = 0; i < 3; ++i) {
    q.Position[i] = p[i];
    q.UV[i] = uv[i];
  }
  // Repeating the last corner gives the quad's other half no area, so only the triangle shows.
  q.Position[3] = p[2];
  q.UV[3] = uv[2];
  _quads.push_back(q);
}

}  // namespace engine
