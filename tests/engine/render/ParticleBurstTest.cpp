/*
 * Checks that a particle burst can be stopped, stopped again and restarted, looking at its state
 * and particle list rather than at pixels. Each test takes a burst from MakeBurst, drives it with
 * Play, Stop and world frames, then reads IsPlaying and Particles.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleBurst.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace {

class ParticleBurstTest : public testing_support::WorldFixture {
 protected:
  engine::ParticleBurst* MakeBurst() {
    engine::SceneObject* o = world.CreateObject("Burst");
    o->GetTransform().SetPosition({1, 2, 3});
    auto* burst = o->AddComponent<engine::ParticleBurst>();
    burst->Count = 20;
    // Far longer than the few frames run here, so an empty list comes from Stop and not from age.
    burst->Lifetime = 5;
    return burst;
  }
};

TEST_F(ParticleBurstTest, StopEndsTheBurstAtOnceAndMayBeCalledAgain) {
  engine::ParticleBurst* burst = MakeBurst();
  RunFrame();
  burst->Play();
  RunFrames(3);
  ASSERT_TRUE(burst->IsPlaying());
  ASSERT_EQ(burst->Particles().size(), 20u);

  burst->Stop();
  EXPECT_FALSE(burst->IsPlaying());
  EXPECT_TRUE(burst->Particles().empty());
  burst->Stop();
  EXPECT_FALSE(burst->IsPlaying());
  RunFrames(2);
  EXPECT_TRUE(burst->Particles().empty()) << "a stopped burst stays empty";

  // A new burst after a stop starts fresh from where the object is.
  burst->GetTransform().SetPosition({-4, 0, 0});
  // No frame runs before the checks, so the particles are still exactly at their start.
  burst->Play();
  ASSERT_EQ(burst->Particles().size(), 20u);
  for (const auto& p : burst->Particles()) EXPECT_EQ(p.Position, engine::Vector3(-4, 0, 0));
}

TEST_F(ParticleBurstTest, StopOnABurstThatNeverPlayedDoesNothing) {
  engine::ParticleBurst* burst = MakeBurst();
  burst->Stop();
  RunFrame();
  EXPECT_FALSE(burst->IsPlaying());
}

}  // namespace
