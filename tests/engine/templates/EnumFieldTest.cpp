/*
 * Checks how enumeration fields of a component are read from template JSON, by member name or by
 * number, and how bad values are reported. Painter hands one enumeration with a name table and one
 * without to the field visitor. Load wraps a fragment of JSON in a one-component template, parses
 * it, instantiates it in the fixture's world and passes on the error of whichever step fails. The
 * table tests then compare either the loaded values or the error text.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "tests/support/WorldFixture.h"

namespace enum_field_test {

// A named enumeration with a gap and a negative member, and one without names.
enum class Shade : int32_t { None = -1, Default = 0, Dark = 1, Bright = 3 };
// The order counts: the error for an unknown name lists the members as they stand here.
inline constexpr engine::EnumName kShadeNames[] = {
    {"None", -1}, {"Default", 0}, {"Dark", 1}, {"Bright", 3}};
// The unnamed argument only selects the overload by its type. Being in the namespace of Shade, the
// function can be found by argument-dependent lookup from engine code. The span stays valid
// because the table has static storage.
constexpr std::span<const engine::EnumName> EnumNames(Shade) {
  return kShadeNames;
}
enum class Plain : int32_t { A = 0, B = 1 };

// Checked while compiling, so a change that stops Shade from counting as named, or makes Plain
// count, breaks the build before any row runs.
static_assert(engine::NamedEnum<Shade>);
static_assert(!engine::NamedEnum<Plain>);

class Painter : public engine::Component {
  VELMOTH_COMPONENT(Painter)
 public:
  // These initial values are what a template without the field leaves in place.
  Shade Tone = Shade::Default;
  Plain Style = Plain::A;
  void Fields(engine::FieldVisitor& v) override {
    v.Enum("tone", Tone);
    v.Enum("style", Style);
  }
};

}  // namespace enum_field_test

namespace {

using enum_field_test::Painter;
using enum_field_test::Plain;
using enum_field_test::Shade;

class EnumFieldTest : public testing_support::WorldFixture {
 protected:
  // Has to come before Load, since the template refers to the component by the text "Painter". It
  // runs again for each test, on the same registry.
  EnumFieldTest() { engine::ComponentRegistry::Instance().Register<Painter>(); }

  // The painter of a one-object template with the given component fields, or the error.
  engine::Result<Painter*> Load(const std::string& fields) {
    // The fragment "tone": 1 gives {"components": [{"type": "Painter", "tone": 1}]}. The comma is
    // added only for a non-empty fragment; otherwise it would trail and spoil the JSON.
    const std::string text =
        R"({"components": [{"type": "Painter")" + (fields.empty() ? "" : ", " + fields) + "}]}";
    auto t = engine::Template::Parse(text, "Test/Painter");
    // Errors of parsing and of instantiating come back in the same form, so the tests need not
    // know which step rejects a value.
    if (!t.Ok()) return engine::Result<Painter*>::Fail(t.ErrorMessage());
    auto o = engine::Instantiator::Instantiate(**t, nullptr, &world);
    if (!o.Ok()) return engine::Result<Painter*>::Fail(o.ErrorMessage());
    return (*o)->GetComponent<Painter>();
  }
};

TEST_F(EnumFieldTest, ANamedEnumerationTakesItsMembersNamesAndNumbers) {
  struct Row {
    const char* name;
    std::string fields;
    Shade tone;
    Plain style;
  };
  const Row rows[] = {
      {"absent keeps the default", "", Shade::Default, Plain::A},
      {"a name", R"("tone": "Bright")", Shade::Bright, Plain::A},
      {"the name Default", R"("tone": "Default")", Shade::Default, Plain::A},
      {"a negative member by name", R"("tone": "None")", Shade::None, Plain::A},
      {"a number", R"("tone": 1)", Shade::Dark, Plain::A},
      {"a negative number", R"("tone": -1)", Shade::None, Plain::A},
      {"an enumeration without names takes its number", R"("style": 1)", Shade::Default, Plain::B},
  };
  // Each row checks both fields, so a value that landed in the wrong one would show as well.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto painter = Load(row.fields);
    ASSERT_TRUE(painter.Ok()) << painter.ErrorMessage();
    EXPECT_EQ((*painter)->Tone, row.tone);
    EXPECT_EQ((*painter)->Style, row.style);
  }
}

TEST_F(EnumFieldTest, AValueThatNamesNoMemberIsAnErrorNamingFieldAndValue) {
  struct Row {
    const char* name;
    std::string fields;
    std::vector<std::string> mentions;
  };
  // Each string must occur somewhere in the message, which leaves the wording around it free. The
  // number 3000000000 is a whole number but lies above 2147483647, the largest value of the
  // int32_t behind Shade.
  const Row rows[] = {
      {"an unknown name",
       R"("tone": "Pale")",
       {"Test/Painter", "field 'tone'", "\"Pale\"", "None, Default, Dark, Bright"}},
      // Names are matched exactly, as the enumeration writes them.
      {"a name in other case", R"("tone": "bright")", {"field 'tone'", "\"bright\""}},
      {"an empty name", R"("tone": "")", {"field 'tone'", "\"\""}},
      {"a number out of range", R"("tone": 3000000000)", {"field 'tone'", "out of range"}},
      {"a fraction", R"("tone": 1.5)", {"field 'tone'", "a member name or an integer"}},
      {"a boolean", R"("tone": true)", {"field 'tone'", "a member name or an integer"}},
      {"a name for an enumeration without names",
       R"("style": "B")",
       {"field 'style'", "expected an integer"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Compared again after the failure: a rejected value must not leave a half-built object in the
    // world.
    const size_t before = world.ObjectCount();
    auto painter = Load(row.fields);
    ASSERT_FALSE(painter.Ok());
    for (const std::string& m : row.mentions)
      EXPECT_NE(painter.ErrorMessage().find(m), std::string::npos) << painter.ErrorMessage();
    EXPECT_EQ(world.ObjectCount(), before);
  }
}

// A copy of a live object (pools, row templates) carries the value read by name.
TEST_F(EnumFieldTest, ACopyKeepsTheValueReadByName) {
  // Both values differ from the defaults, so a copy that lost either field would show Default or
  // A.
  auto painter = Load(R"("tone": "Bright", "style": 1)");
  ASSERT_TRUE(painter.Ok()) << painter.ErrorMessage();
  engine::SceneObject* copy = engine::Instantiator::Instantiate((*painter)->Object(), nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Painter>()->Tone, Shade::Bright);
  EXPECT_EQ(copy->GetComponent<Painter>()->Style, Plain::B);
}

TEST(EnumNamesTest, LooksUpMembersAndListsThem) {
  EXPECT_EQ(engine::EnumValueOf(enum_field_test::kShadeNames, "Dark"), 1);
  // The lookup is case-sensitive. A miss is an empty optional and not a number, as even -1 is the
  // value of a member, None.
  EXPECT_EQ(engine::EnumValueOf(enum_field_test::kShadeNames, "dark"), std::nullopt);
  EXPECT_EQ(engine::EnumNameList(enum_field_test::kShadeNames), "None, Default, Dark, Bright");
}

}  // namespace
