/*
 * Checks that the native scale is the display's DPI divided by 160, and that the full-screen ad
 * query answers false here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/services/NativeHelper.h"
#include "tests/support/WorldFixture.h"

namespace services_test {
namespace {

using Velmoth::GameOps::NativeHelper;

class NativeHelperTest : public testing_support::WorldFixture {};

struct DensityRow {
  const char* name;
  float dpi;
  float scale;
};

// The density is the current display's DPI over 160, read afresh at every call.
TEST_F(NativeHelperTest, TheDensityFollowsTheDisplayDpi) {
  const std::vector<DensityRow> rows = {
      {"headless default", 96, 0.6f},
      {"medium density", 160, 1.0f},
      {"extra-extra-high density", 480, 3.0f},
      {"back to medium", 160, 1.0f},
  };
  // The rows share one world and their order matters: the last returns from 480 to 160, so a
  // remembered 3.0 would fail it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    world.SetDpi(row.dpi);
    EXPECT_FLOAT_EQ(NativeHelper::GetDeviceNativeScale(), row.scale);
  }
  EXPECT_FALSE(NativeHelper::IsFullScreenAdNativeClosed());
}

}  // namespace
}  // namespace services_test
