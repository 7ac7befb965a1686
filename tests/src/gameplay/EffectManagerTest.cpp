/*
 * Checks when the play effects end, where they end and how their objects are reused. The fixture
 * builds the shipped effect asset under a controller node; the tests start effects, run the world
 * frame by frame and look for active copies beside the hidden templates. A flying star or clock
 * leaves its pool when it starts, goes back when it lands and then calls back. Stopping the
 * effects or destroying the manager drops the callbacks still due. Expected times are turned into
 * frames at sixty a second.
 */
#include "src/gameplay/EffectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/UiImage.h"
#include "engine/render/ParticleBurst.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "src/gameplay/GObject.h"
#include "tests/src/gameplay/CatalogueFixture.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace gameplay_test {
namespace {

using engine::SceneObject;
using engine::Vector3;
using Kind = Game::EffectManager::Kind;

constexpr float kFrame = 1.0f / 60.0f;

// The shipped effect asset under a "GameplayController" node, as the play controller places it.
class EffectManagerTest : public testing_support::WorldFixture {
 protected:
  // Component types are registered before the asset is instantiated, since its objects are made of
  // them. A constructor cannot use the ASSERT macros, so a failed load is recorded here and leaves
  // `effects` null for SetUp to catch.
  EffectManagerTest() {
    RegisterAllComponents();
    engine::RegisterCanvasComponents();
    world.SetScreenSize(1080, 1920);
    controllerNode = world.CreateObject("GameplayController");
    auto made = engine::Resources::InstantiateTemplate("Gameplay/EffectManager",
                                                       &controllerNode->GetTransform(), &world);
    if (!made) {
      ADD_FAILURE() << made.ErrorMessage();
      return;
    }
    effects = (*made)->GetComponent<Game::EffectManager>();
    if (effects) effects->Setup(&controller);
  }

  // A fatal failure here keeps the test body from running with a null manager.
  void SetUp() override { ASSERT_NE(effects, nullptr); }

  // The active copies of a template: effects that are out of their pool.
  std::vector<SceneObject*> Out(Kind kind) const {
    std::vector<SceneObject*> found;
    // Copies share the template's name and parent, so the template itself has to be told apart by
    // its address. A copy that was renamed or moved to another parent would not be found.
    SceneObject* sample = effects->Template(kind);
    for (engine::Transform* c : sample->GetTransform().Parent()->Children())
      if (&c->Object() != sample && c->Object().Name() == sample->Name() &&
          c->Object().ActiveSelf())
        found.push_back(&c->Object());
    return found;
  }
  // Every copy of a template, in or out of its pool.
  size_t Copies(Kind kind) const {
    size_t n = 0;
    SceneObject* sample = effects->Template(kind);
    for (engine::Transform* c : sample->GetTransform().Parent()->Children())
      if (&c->Object() != sample && c->Object().Name() == sample->Name()) ++n;
    return n;
  }
  // Passing `true` takes in inactive objects as well, which is needed because effects are also
  // checked after they have gone back to their pool.
  static bool AnyParticles(SceneObject& effect) {
    for (auto* burst : effect.GetComponentsInChildren<engine::ParticleBurst>(true))
      if (burst->IsPlaying()) return true;
    return false;
  }
  // Makes a bare board object beside the manager, under the same controller node, so destroying
  // the manager leaves it alive.
  Game::GObject* BoardObject(const Vector3& position) {
    SceneObject* root = world.CreateObject("Object", controllerNode);
    root->GetTransform().SetPosition(position);
    auto* obj = root->AddComponent<Game::GObject>();
    obj->ID = "[1]001";
    return obj;
  }

  FakeController controller;
  SceneObject* controllerNode = nullptr;
  // Owned by the world, not by the fixture; once the manager's object is destroyed this pointer
  // must not be used.
  Game::EffectManager* effects = nullptr;
};

TEST_F(EffectManagerTest, TemplateNamesEveryEffectAndTheirArtExists) {
  EXPECT_EQ(Game::EffectManager::Instance(), effects);
  EXPECT_EQ(effects->GameController(), &controller);
  ASSERT_NE(effects->EffectCanvas(), nullptr);
  ASSERT_NE(effects->HighlightSelect(), nullptr);
  EXPECT_FALSE(effects->HighlightSelect()->ActiveSelf()) << "the ring starts hidden";

  struct Row {
    const char* name;
    Kind kind;
    bool particles;
    bool onCanvas;
  };
  // The burst plays in the world, outside the canvas, while the clock is the one effect that has
  // both an image and particles.
  const Row rows[] = {{"collect burst", Kind::CollectEffect, true, false},
                      {"hint marker", Kind::HintEffect, false, true},
                      {"bonus-time clock", Kind::BonusTimeEffect, true, true},
                      {"booster sprite", Kind::Sprite, false, true},
                      {"star", Kind::Star, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* sample = effects->Template(row.kind);
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->ActiveSelf()) << "templates wait out of sight";
    // Pools start empty, so the first play of a kind has to copy its template.
    EXPECT_EQ(effects->StoredCount(row.kind), 0u);
    EXPECT_EQ(!sample->GetComponentsInChildren<engine::ParticleBurst>(true).empty(), row.particles);
    EXPECT_EQ(sample->GetComponent<engine::UiImage>() != nullptr, row.onCanvas);
    EXPECT_EQ(sample->GetTransform().Parent() == &effects->EffectCanvas()->GetTransform(),
              row.onCanvas);
    // Stars and clocks fly over the booster and pause buttons; a tap there must reach them.
    for (auto* image : sample->GetComponentsInChildren<engine::UiImage>(true))
      EXPECT_FALSE(image->RaycastTarget) << image->Object().Name() << " would swallow taps";
  }
  for (auto* image : effects->HighlightSelect()->GetComponentsInChildren<engine::UiImage>(true))
    EXPECT_FALSE(image->RaycastTarget) << "the tutorial ring would swallow taps";

  // Every sprite the asset names is a shipped image.
  auto root = engine::Resources::Root();
  ASSERT_TRUE(root) << root.ErrorMessage();
  auto text = engine::Resources::LoadText("Gameplay/EffectManager");
  ASSERT_TRUE(text) << text.ErrorMessage();
  std::vector<std::string> sprites;
  // Collects the "sprite" values at any depth. It is a std::function because the lambda has to
  // call itself by name.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.contains("sprite")) sprites.push_back(j["sprite"].get<std::string>());
      for (const auto& [key, value] : j.items()) walk(value);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value);
    }
  };
  walk(nlohmann::json::parse(*text));
  // The exact count keeps the loop below from passing on an empty list; it has to change along
  // with the sprites in the asset.
  EXPECT_EQ(sprites.size(), 5u);
  for (const std::string& sprite : sprites) {
    SCOPED_TRACE(sprite);
    EXPECT_TRUE(std::filesystem::exists(*root / (sprite + ".png")));
  }
}

// Each timed effect, started at time 0: where it starts, when it ends (back in its pool) and
// where it is then.
TEST_F(EffectManagerTest, EffectsEndOnTimeInTheirPlaceAndGoBackToTheirPool) {
  struct Row {
    const char* name;
    Kind kind;
    std::function<void(Game::EffectManager&, std::function<void()>)> play;
    Vector3 start;
    float startScale;
    bool particles;
    float endSeconds;
    Vector3 endPlace;
    float endScale;
    bool callsBack;
  };
  const Row rows[] = {
      {"collect burst",
       Kind::CollectEffect,
       [](Game::EffectManager& m, std::function<void()>) {
         // A burst takes no callback, so the one handed to this row is dropped and no call is
         // expected.
         m.PlayCollectEffect({1, 2, 3});
       },
       {1, 2, 3},
       0.7f,
       true,
       2.0f,
       {1, 2, 3},
       1.0f,
       false},
      {"star without delay",
       Kind::Star,
       [](Game::EffectManager& m, std::function<void()> cb) {
         // A star starts at scale 0 and reaches full size by the time it lands, 2.3 seconds after
         // its start.
         m.PlayEffectAddStar(0, {0, 0, 0}, {4, 6, 0}, cb);
       },
       {0, 0, 0},
       0.0f,
       false,
       2.3f,
       {4, 6, 0},
       1.0f,
       true},
      {"star after 0.5 s",
       Kind::Star,
       [](Game::EffectManager& m, std::function<void()> cb) {
         // The delay is added to the flight: 0.5 + 2.3 = 2.8 seconds. Until it is over the star
         // waits at its start with scale 0.
         m.PlayEffectAddStar(0.5f, {-2, 1, 0}, {3, -4, 0}, cb);
       },
       {-2, 1, 0},
       0.0f,
       false,
       2.8f,
       {3, -4, 0},
       1.0f,
       true},
      {"bonus-time clock",
       Kind::BonusTimeEffect,
       [](Game::EffectManager& m, std::function<void()> cb) {
         // The clock is at full size from its first moment and lands after 1.9 seconds.
         m.PlayBonusTimeEffect({2, -5, 0}, {-1, 7, 0}, cb);
       },
       {2, -5, 0},
       1.0f,
       true,
       1.9f,
       {-1, 7, 0},
       1.0f,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A pooled element is reused (taken and given back); else the pool gains the new copy.
    const size_t storedAfter = std::max<size_t>(effects->StoredCount(row.kind), 1);
    int calls = 0;
    size_t storedAtCall = 0;
    // Reads the pool from inside the callback, the one place where the order of pooling and
    // calling back can be seen.
    row.play(*effects, [&] {
      ++calls;
      storedAtCall = effects->StoredCount(row.kind);
    });
    std::vector<SceneObject*> out = Out(row.kind);
    // Exactly one copy is out, which also shows that the earlier rows left none behind.
    ASSERT_EQ(out.size(), 1u);
    SceneObject* effect = out[0];
    EXPECT_EQ(effect->GetTransform().Position(), row.start);
    EXPECT_FLOAT_EQ(effect->GetTransform().LocalScale().x, row.startScale);
    EXPECT_EQ(AnyParticles(*effect), row.particles);

    // Rounded, not cut off, because a float such as 2.3 is not exact: 2.3 seconds must give frame
    // 138 and 1.9 seconds frame 114.
    const int endFrame = static_cast<int>(std::lround(row.endSeconds * 60));
    RunFrames(endFrame - 1);
    EXPECT_TRUE(effect->ActiveSelf()) << "still out one frame before its end";
    EXPECT_EQ(calls, 0);
    // Sampled while the effect is still visible, so a jump into place at the moment of pooling
    // would show up.
    Vector3 last = effect->GetTransform().Position();
    float lastScale = effect->GetTransform().LocalScale().x;
    RunFrame();
    if (effect->ActiveSelf()) {
      // Not ended yet: where it would have been is what the failure shows.
      ADD_FAILURE() << "not back in its pool at " << row.endSeconds << " s";
      RunFrames(5);
    }
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_EQ(effects->StoredCount(row.kind), storedAfter);
    EXPECT_EQ(calls, row.callsBack ? 1 : 0);
    if (row.callsBack) {
      EXPECT_EQ(storedAtCall, storedAfter) << "pooled before it calls back";
    }
    EXPECT_NEAR(glm::distance(effect->GetTransform().Position(), row.endPlace), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(last, row.endPlace), 0, 0.05f) << "in place at its last frame";
    EXPECT_NEAR(lastScale, row.endScale, 0.01f);
    EXPECT_FALSE(AnyParticles(*effect));
    // Another second gives a repeated callback time to show.
    RunSeconds(1);
    EXPECT_EQ(calls, row.callsBack ? 1 : 0) << "a landing calls back once";
  }
  EXPECT_EQ(effects->RunningEffects(), 0u);
}

TEST_F(EffectManagerTest, StaggeredStarsLandOneFifthOfASecondApartAndArePooledForReuse) {
  std::vector<int> landedAt;
  std::vector<int> calls(5, 0);
  for (int k = 0; k < 5; ++k)
    effects->PlayEffectAddStar(k * 0.2f, {0, -6, 0}, {3, 8, 0}, [&, k] {
      ++calls[k];
      landedAt.push_back(static_cast<int>(Frame()));
    });
  EXPECT_EQ(Out(Kind::Star).size(), 5u);
  for (SceneObject* star : Out(Kind::Star))
    EXPECT_EQ(star->GetTransform().LocalScale(), Vector3(0)) << "unseen until its delay is over";

  // No frame has run since the launches, so the landing frames can be counted from here.
  const uint64_t start = Frame();
  // The last star lands at 3.1 seconds, well within these four.
  RunSeconds(4);
  ASSERT_EQ(landedAt.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(calls[k], 1);
    // 2.3, 2.5, 2.7, 2.9, 3.1 seconds at 60 frames a second.
    EXPECT_EQ(landedAt[k] - static_cast<int>(start), 138 + 12 * k);
  }
  EXPECT_EQ(effects->StoredCount(Kind::Star), 5u);
  EXPECT_TRUE(Out(Kind::Star).empty());

  // Another volley reuses the pooled stars instead of copying the template again.
  for (int k = 0; k < 5; ++k) effects->PlayEffectAddStar(0, {0, 0, 0}, {1, 1, 0}, [] {});
  // Still five copies with none left in the pool, so all five stars of the second volley are
  // reused ones.
  EXPECT_EQ(Copies(Kind::Star), 5u);
  EXPECT_EQ(effects->StoredCount(Kind::Star), 0u);
  // These stars ended the first volley at another place and at full size, so a reused star has to
  // be put back to its start and to scale 0.
  for (SceneObject* star : Out(Kind::Star)) {
    EXPECT_EQ(star->GetTransform().Position(), Vector3(0));
    EXPECT_EQ(star->GetTransform().LocalScale(), Vector3(0));
  }
}

TEST_F(EffectManagerTest, HintLiftRaisesAndHighlightsTheObjectsAndCallsBackOnceAfterHalfASecond) {
  // The heights differ on purpose: the lift goes to a fixed height of 2, not up by a fixed amount,
  // and leaves x and z alone.
  const Vector3 starts[] = {{-1, 0.3f, 2}, {0.5f, 0.6f, -1}, {2, 0.2f, 0}};
  std::vector<Game::GObject*> objects;
  for (const Vector3& p : starts) objects.push_back(BoardObject(p));
  int calls = 0;
  effects->PlayHintEffect(objects, [&] { ++calls; });
  // The highlight is on as soon as the call returns, before any frame has run.
  for (Game::GObject* obj : objects) EXPECT_TRUE(obj->IsHighlighted());

  // Half a second is 30 frames, so 29 must bring no callback and the next one must.
  RunFrames(29);
  EXPECT_EQ(calls, 0);
  RunFrame();
  EXPECT_EQ(calls, 1);
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector3 p = objects[i]->GetTransform().Position();
    EXPECT_NEAR(p.x, starts[i].x, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, starts[i].z, 1e-4f);
  }
  RunSeconds(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(effects->RunningEffects(), 0u);
}

TEST_F(EffectManagerTest, RingShowsWhereItIsPutAndHides) {
  // There is one ring, shown, moved and hidden in place, so this pointer holds for the whole test.
  SceneObject* ring = effects->HighlightSelect();
  // The effect canvas is laid out, as it is every frame of play, before the ring is shown.
  RunFrame();
  effects->HighlightObjectOnBoard({3, -2, 0});
  EXPECT_TRUE(ring->ActiveSelf());
  EXPECT_EQ(ring->GetTransform().Position(), Vector3(3, -2, 0));
  // The canvas passes keep it there, the first showing too.
  RunFrames(2);
  EXPECT_EQ(ring->GetTransform().Position(), Vector3(3, -2, 0));
  // Moving the ring needs no hide in between.
  effects->HighlightObjectOnBoard({-1, 4, 0});
  EXPECT_EQ(ring->GetTransform().Position(), Vector3(-1, 4, 0));
  effects->HideHighlightSelect();
  EXPECT_FALSE(ring->ActiveSelf());
  // Hiding a ring that is already hidden changes nothing.
  effects->HideHighlightSelect();
  EXPECT_FALSE(ring->ActiveSelf());
}

TEST_F(EffectManagerTest, StopAllEffectsEndsEverythingWithoutCallbacksAndPoolsTheObjects) {
  int calls = 0;
  auto count = [&] { ++calls; };
  for (int k = 0; k < 3; ++k) effects->PlayEffectAddStar(k * 0.2f, {0, 0, 0}, {2, 5, 0}, count);
  effects->PlayBonusTimeEffect({1, 1, 0}, {0, 6, 0}, count);
  effects->PlayCollectEffect({0, 0, 0});
  effects->PlayCollectEffect({1, 0, 1});
  Game::GObject* hinted = BoardObject({0, 0.5f, 0});
  effects->PlayHintEffect({hinted}, count);
  effects->HighlightObjectOnBoard({0, 0, 0});
  // Twenty frames stop short of the hint's 30, and the third star is still waiting out its 0.4
  // second delay of 24 frames. The stop therefore meets effects both under way and not yet begun.
  RunFrames(20);
  // Three stars, one clock, two bursts and one hint make 7; the ring is not counted.
  ASSERT_EQ(effects->RunningEffects(), 7u);
  const Vector3 hintedAt = hinted->GetTransform().Position();

  effects->StopAllEffects();
  // The second stop must not pool an object twice, which the exact stored counts below would show.
  effects->StopAllEffects();
  EXPECT_EQ(effects->RunningEffects(), 0u);
  EXPECT_FALSE(effects->HighlightSelect()->ActiveSelf());
  struct Row {
    const char* name;
    Kind kind;
    size_t stored;
  };
  const Row rows[] = {{"stars", Kind::Star, 3},
                      {"clock", Kind::BonusTimeEffect, 1},
                      {"bursts", Kind::CollectEffect, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(Out(row.kind).empty()) << "nothing left in sight";
    EXPECT_EQ(effects->StoredCount(row.kind), row.stored);
  }
  // Pooled copies must have stopped their particles too, or a reused one would come out with an
  // old burst still playing. Stars have none and are left out.
  for (Kind kind : {Kind::BonusTimeEffect, Kind::CollectEffect}) {
    SceneObject* sample = effects->Template(kind);
    for (engine::Transform* c : sample->GetTransform().Parent()->Children())
      EXPECT_FALSE(AnyParticles(c->Object()));
  }

  // Longer than any of the stopped effects had left, so a callback that survived the stop would
  // arrive by now.
  RunSeconds(4);
  EXPECT_EQ(calls, 0) << "a stopped effect never calls back";
  EXPECT_EQ(hinted->GetTransform().Position(), hintedAt) << "the lift stays where it stopped";
  for (const Row& row : rows) EXPECT_TRUE(Out(row.kind).empty());

  // Effects started afterwards run normally from their pools.
  effects->PlayEffectAddStar(0, {0, 0, 0}, {1, 1, 0}, count);
  // Three stars were pooled, and taking one leaves two.
  EXPECT_EQ(effects->StoredCount(Kind::Star), 2u);
  EXPECT_EQ(Out(Kind::Star)[0]->GetTransform().LocalScale(), Vector3(0));
  // The two extra frames allow for rounding. The count of 1 comes from the new star alone.
  RunSeconds(2.3f + 2 * kFrame);
  EXPECT_EQ(calls, 1);
}

TEST_F(EffectManagerTest, ALandingThatStopsAllEffectsCancelsTheOthers) {
  int later = 0;
  // Lands at 2.3 seconds and stops the manager from inside its own callback, while the manager is
  // still handling landings. The star due in the same frame and the one due at 2.5 seconds must
  // both stay silent.
  effects->PlayEffectAddStar(0, {0, 0, 0}, {1, 1, 0}, [&] { effects->StopAllEffects(); });
  effects->PlayEffectAddStar(0.2f, {0, 0, 0}, {1, 1, 0}, [&] { ++later; });
  effects->PlayBonusTimeEffect({0, 0, 0}, {1, 1, 0}, [&] { ++later; });   // lands at 1.9 s
  effects->PlayEffectAddStar(0, {0, 0, 0}, {1, 1, 0}, [&] { ++later; });  // same frame, later
  RunSeconds(1.95f);
  EXPECT_EQ(later, 1) << "the clock landed before the stop";
  // Runs to 3.95 seconds, past the last landing that was cancelled.
  RunSeconds(2);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(effects->RunningEffects(), 0u);
  // Each star is pooled once, including the one whose callback made the stop, as it was back in
  // its pool before it called.
  EXPECT_EQ(effects->StoredCount(Kind::Star), 3u);
  EXPECT_TRUE(Out(Kind::Star).empty());
}

TEST_F(EffectManagerTest, DestroyingTheManagerMidFlightCallsNothingBack) {
  int calls = 0;
  effects->PlayEffectAddStar(0, {0, 0, 0}, {1, 1, 0}, [&] { ++calls; });
  Game::GObject* hinted = BoardObject({0, 0.5f, 0});
  effects->PlayHintEffect({hinted}, [&] { ++calls; });
  // Both effects are still under way: the hint needs 30 frames and the star 138.
  RunFrames(10);
  world.Destroy(&effects->Object());
  // A frame runs before the check so that the destruction has taken effect. `effects` is not used
  // from here on.
  RunFrame();
  EXPECT_EQ(Game::EffectManager::Instance(), nullptr);
  // Goes past the star's landing time of 2.3 seconds, when a routine left behind would have called
  // back.
  RunSeconds(3);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace gameplay_test
