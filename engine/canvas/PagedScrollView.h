#pragma once

#include <string>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/PointerEvents.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// A horizontal scroll view of whole pages. Each active child of Content is a page as wide
// as the view (the view lays them out side by side and sizes Content); a drag moves the
// pages with the finger, and on release they ease (out-quad, SnapDuration seconds of
// unscaled time) to the nearest page — or to the next one in the drag direction when the
// drag went at least FlickFraction of a page. CurrentPage is the page it shows or is
// easing to; every change raises OnPageChanged (and "onPageChanged") with the new page.
class PagedScrollView : public Component, public IDragHandler {
  VELMOTH_COMPONENT(PagedScrollView)
 public:
  RectTransform* Content = nullptr;
  float SnapDuration = 0.25f;
  float FlickFraction = 0.15f;
  std::string OnPageChangedHandler;
  Event<int> OnPageChanged;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  Status BindHandlers();

  int PageCount() const;
  int CurrentPage() const { return _page; }
  // Moves to a page (clamped), easing unless `animate` is false.
  void SetPage(int page, bool animate = true);
  void NextPage() { SetPage(_page + 1); }
  void PreviousPage() { SetPage(_page - 1); }
  float PageWidth() const;
  bool IsMoving() const { return _easing || _dragging; }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

 private:
  void LayoutPages();
  float LocalX(Vector2 screen) const;
  void ChangePage(int page);

  int _page = 0;
  bool _dragging = false;
  float _dragStartLocal = 0;
  float _dragStartContent = 0;
  bool _easing = false;
  float _easeFrom = 0;
  float _easeTo = 0;
  float _easeTime = 0;
  Handler _handler;
  bool _bound = false;
};

}  // namespace engine
