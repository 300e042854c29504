/*
 * Exercises the small building blocks the rest of the program leans on: random ranges, JSON
 * reading, single-instance slots, rotations and transforms, frame time, and signals. The tests are
 * independent, but some touch static state: the instance slots are per type, and Time is shared by
 * the whole process. The JSON tests concentrate on bad input, which must come back as an error
 * value or a fallback. The signal tests concentrate on listeners that change the list while it is
 * being run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

#include "platform/core/Instance.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Signal.h"
#include "platform/core/Time.h"

namespace rb {
namespace {

TEST(Random, IntegerRangeExcludesUpperBoundAndFloatRangeIncludesIt) {
  Random r(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  // An empty or reversed integer range gives its lower bound back.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 4), 5);
  // Starting from the wrong ends lets the first draw replace both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float v = r.range(0.f, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
  }
  // Of 200000 even draws about 20 should fall within 1e-4 of each end, and the fixed seed makes
  // the outcome repeatable.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(7), b(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Json, ParseErrorsAreValuesAndGettersFallBack) {
  auto bad = parseJson("{\"a\": 1,");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("parse error"), std::string::npos) << bad.error();

  auto ok = parseJson(R"({"i": 3, "f": 2.5, "s": "x", "b": true, "n": null})");
  ASSERT_TRUE(ok.ok());
  const Json& j = *ok;
  EXPECT_EQ(json::getInt(j, "i"), 3);
  // The integer getter accepts a fractional number and drops the fraction, so 2.5 reads as 2.
  EXPECT_EQ(json::getInt(j, "f"), 2);
  EXPECT_FLOAT_EQ(json::getFloat(j, "i"), 3.f);
  EXPECT_EQ(json::getString(j, "s"), "x");
  EXPECT_TRUE(json::getBool(j, "b"));
  EXPECT_EQ(json::getInt(j, "s", -1), -1);  // wrong type
  EXPECT_EQ(json::getInt(j, "missing", 9), 9);
  EXPECT_EQ(json::getString(j, "n", "d"), "d");
  EXPECT_EQ(json::getInt(Json::array(), "i", 4), 4);  // not an object
  EXPECT_FALSE(readJsonFile("/nonexistent/file.json").ok());
}

// Copying, comparing or writing out a value recurses once per level, so depth is capped at
// parse; brackets inside strings and comments do not count.
TEST(Json, RefusesNestingDeeperThanTheCap) {
  auto nested = [](int depth, char open = '[', char close = ']') {
    return std::string(size_t(depth), open) + std::string(size_t(depth), close);
  };
  EXPECT_TRUE(parseJson(nested(kMaxJsonDepth)).ok());
  // With a cap of 64, brackets at bytes 0 to 63 are allowed and the one at byte 64 is refused. The
  // three texts must give the same message, even the one that never closes, so the depth is
  // reported ahead of the missing brackets.
  for (const std::string& text : {nested(kMaxJsonDepth + 1), nested(2000000), std::string(2000000, '[')}) {
    auto r = parseJson(text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "nested deeper than 64 levels (at byte 64)");
  }
  std::string objects;
  // The <= makes one object more than the cap allows, which shows that braces count as well as
  // square brackets.
  for (int i = 0; i <= kMaxJsonDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(size_t(kMaxJsonDepth) + 1, '}');
  EXPECT_FALSE(parseJson(objects).ok());

  const std::string brackets = nested(100);
  // The first string ends in an escaped backslash, so the quote after it really closes the string;
  // the second starts with an escaped quote, which does not. Confusing the two would count the 100
  // brackets in the comments or strings as nesting.
  auto quoted =
      parseJson(R"({"s": ")" + brackets + R"(\\", "t": "\"[[[["} // )" + brackets + "\n/* " + brackets + " */");
  ASSERT_TRUE(quoted.ok()) << quoted.error();
  EXPECT_EQ(json::getString(*quoted, "s"), brackets + "\\");
  EXPECT_FALSE(parseJson("[/* unclosed [[[").ok());
}

// Numbers the field's type cannot hold keep the fallback instead of casting out of range.
TEST(Json, NumbersOutOfRangeKeepTheFallback) {
  auto doc = parseJson(R"({"big": 1e300, "over": 2147483648, "under": -2147483649,
                           "max": 2147483647, "frac": -2.9, "u64": 18446744073709551615, "f": 3.5e38})");
  ASSERT_TRUE(doc.ok()) << doc.error();
  Json& j = *doc;
  j["inf"] = std::numeric_limits<double>::infinity();  // the parser refuses 1e400; code may still make one
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
  };
  // "over" and "under" miss the int range by one yet fit a float, while 3.5e38 is just above the
  // largest float, about 3.4e38. The fraction of -2.9 is dropped toward zero, giving -2.
  const Case cases[] = {
      {"big", -7, -7.f},
      {"inf", -7, -7.f},
      {"over", -7, 2147483648.f},
      {"under", -7, -2147483649.f},
      {"max", 2147483647, 2147483647.f},
      {"frac", -2, -2.9f},
      {"u64", -7, 18446744073709551615.f},
      {"f", -7, -7.f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::getInt(j, c.key, -7), c.asInt) << c.key;
    EXPECT_FLOAT_EQ(json::getFloat(j, c.key, -7.f), c.asFloat) << c.key;
  }
  EXPECT_FALSE(json::toInt64(j["u64"]).has_value());
  EXPECT_EQ(json::toInt64(j["over"]), 2147483648LL);
  EXPECT_FALSE(json::toDouble(j["inf"]).has_value());
  // Digits inside a string are not converted.
  EXPECT_FALSE(json::toInt(Json("12")).has_value());
}

TEST(Json, DescribesValuesByKindAndSize) {
  EXPECT_EQ(json::describe(Json::parse(R"({"a": [1, 2, 3], "b": {}})")), "an object of 2 members");
  // The size counts direct entries only, so the inner array's three numbers do not show, and a
  // count of one takes the singular.
  EXPECT_EQ(json::describe(Json::parse("[[1, 2, 3]]")), "an array of 1 entry");
  EXPECT_EQ(json::describe(Json(std::string(5000, 'x'))), "a string of 5000 bytes");
  EXPECT_EQ(json::describe(Json(-12)), "the number -12");
  EXPECT_EQ(json::describe(Json(0.1)), "the number 0.1");
  EXPECT_EQ(json::describe(Json(nullptr)), "null");
}

// Claiming fails while another object holds the slot, so the first to wake stays.
struct Service : InstanceSlot<Service> {
  bool wake() { return claimInstance(); }
};
struct LevelThing : InstanceSlot<LevelThing> {
  // A reference to the slot's pointer, not a copy of it, so this second name follows later changes
  // of holder.
  static inline LevelThing* const& theThing = Instance;
  void wake() { takeInstance(); }
};

TEST(Instance, FirstToWakeClaimsAndReleasesOnDestruction) {
  {
    Service a, b;
    EXPECT_TRUE(a.wake());
    EXPECT_FALSE(b.wake());
    EXPECT_EQ(Service::Instance, &a);
  }
  EXPECT_EQ(Service::Instance, nullptr);
  // The slot can be claimed afresh once its holder has been destroyed.
  Service c;
  EXPECT_TRUE(c.wake());
  EXPECT_EQ(Service::Instance, &c);
}

TEST(Instance, TheNewestTakesTheSlotAndOnlyItsDeathEmptiesIt) {
  auto old = std::make_unique<LevelThing>();
  old->wake();
  LevelThing next;
  next.wake();
  EXPECT_EQ(LevelThing::theThing, &next);
  old.reset();  // the old one no longer holds the slot: it leaves the new one in place
  EXPECT_EQ(LevelThing::theThing, &next);
}

TEST(Math, EulerRoundTripAndRotation) {
  // A quarter turn about y takes forward, +z, to +x.
  Quat q = Quat::euler(0, 90, 0);
  Vec3 f = q * Vec3::forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 270, 0}, Vec3{350, 45, 5}}) {
    Vec3 back = Quat::euler(e).eulerAngles();
    Quat q2 = Quat::euler(back);
    // Different angle triples can describe the same rotation, so the test compares what both do to
    // a vector, not the angles themselves.
    Vec3 v1 = Quat::euler(e) * Vec3{1, 2, 3}, v2 = q2 * Vec3{1, 2, 3};
    EXPECT_NEAR((v1 - v2).length(), 0, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
  // Scale applies first, then rotation, then translation: (0,0,1) becomes (0,0,2), then (2,0,0),
  // then (3,2,3).
  Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(0, 90, 0), {2, 2, 2});
  Vec3 p = m.transformPoint({0, 0, 1});
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  Vec3 back = m.inverse().transformPoint(p);
  EXPECT_NEAR(back.z, 1, 1e-5);
  Quat look = Quat::lookRotation({1, 0, 0});
  EXPECT_NEAR((look * Vec3::forward() - Vec3{1, 0, 0}).length(), 0, 1e-5);
}

TEST(Time, DeltaIsClampedAndScaledButUnscaledIsNot) {
  // Time is static, so it is reset here and again at the end to keep this test and others from
  // affecting each other.
  Time::reset();
  Time::advance(1.0f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::kMaxDeltaTime);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
  Time::setTimeScale(0);
  Time::advance(0.1f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
  // The unscaled total ignores both the clamp and the zero scale: 1.0 + 0.1.
  EXPECT_NEAR(Time::unscaledTime(), 1.1, 1e-6);
  EXPECT_EQ(Time::frameCount(), 2);
  Time::reset();
}

TEST(Signal, ListenersMayDisconnectThemselvesAndAddOthers) {
  Signal<int> s;
  std::vector<int> got;
  // The connections live outside the listener because destroying one disconnects it; a local
  // inside the callback would drop the new listener at once.
  Connection self, added;
  self = s.add([&](int v) {
    got.push_back(v);
    self.disconnect();
    added = s.add([&](int w) { got.push_back(100 + w); });
  });
  s.invoke(1);
  s.invoke(2);
  // The listener added during the first invoke is not run by it. The second invoke reaches only
  // that one, which records 100 + 2.
  EXPECT_EQ(got, (std::vector<int>{1, 102}));
  s.clear();
  EXPECT_TRUE(s.empty());
}

TEST(Signal, AConnectionDisconnectsWhenItGoesAndOutlivesItsSignalHarmlessly) {
  auto s = std::make_unique<Signal<>>();
  int calls = 0;
  {
    Connection c = s->add([&] { ++calls; });
    s->invoke();
    EXPECT_TRUE(c.connected());
  }
  s->invoke();
  EXPECT_EQ(calls, 1) << "the listener went with its connection";
  EXPECT_TRUE(s->empty());

  Connection kept = s->add([&] { ++calls; });
  Connection moved = std::move(kept);
  s->invoke();
  EXPECT_EQ(calls, 2) << "a moved connection stays connected";
  s.reset();
  EXPECT_FALSE(moved.connected());
  moved.disconnect();  // the signal is gone: nothing to do, nothing touched
}

TEST(Signal, AListenerMayDisconnectOneThatHasNotRunYet) {
  Signal<> s;
  std::vector<int> got;
  // Declared before the first listener so that its lambda can refer to it, and filled in only
  // after that listener was added, since the order of adding decides who runs first.
  Connection second;
  Connection first = s.add([&] {
    got.push_back(1);
    second.disconnect();
  });
  second = s.add([&] { got.push_back(2); });
  s.invoke();
  EXPECT_EQ(got, (std::vector<int>{1}));
}

}  // namespace
}  // namespace rb
