// The behaviour every settings store shares, run as one table over the in-memory store and the
// SQLite store. For the SQLite store each case is checked again after closing and reopening the
// file, so the table doubles as the persistence test.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/MemorySettingsStore.h"
#include "platform/store/SqliteSettingsStore.h"
#include "platform/store/StoreTestSupport.h"

namespace rb {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Ignores the path, and kPersistent = false makes the table test skip the reopening, since a new
// memory store starts empty.
struct MemoryBackend {
  static constexpr bool kPersistent = false;
  static std::unique_ptr<SettingsStore> open(const fs::path&) { return std::make_unique<MemorySettingsStore>(); }
};

struct SqliteBackend {
  static constexpr bool kPersistent = true;
  static std::unique_ptr<SettingsStore> open(const fs::path& file) {
    // Starts with a text that means nothing, so the comparison with "" below shows that open
    // really wrote its report and had nothing to complain about.
    std::string report = "unset";
    auto store = SqliteSettingsStore::open(file.string(), &report);
    EXPECT_EQ(report, "") << "opening " << file;
    return store;
  }
};

// Writing and checking are separate so that the same check can run twice, once on the store just
// written and once on the reopened file. The check takes a const store and cannot repair what it
// looks at.
struct Case {
  const char* name;
  std::function<void(SettingsStore&)> write;
  std::function<void(const SettingsStore&)> check;
};

// Keys the game never uses but a store must take like any other: SQL, quotes, an empty key,
// non-ASCII text, an embedded NUL, keys that differ only in case or a trailing space.
const std::vector<std::string>& oddKeys() {
  // The position in the list matters, because the test derives the stored value from it. The
  // explicit length in the string with the NUL is needed: built from the bare literal it would
  // stop at the NUL and become "a", which is another key in the list.
  static const std::vector<std::string> keys = {
      "",
      "'; DROP TABLE settings; --",
      "Robert'); DELETE FROM settings WHERE ('1'='1",
      "quote\"d 'key'",
      "ключ_音楽_🎵",
      std::string("a\0b", 3),
      "a",
      "Key",
      "key",
      "key ",
      "%",
      "_",
      "?1",
      "MusicUnlock_" + std::string(1000, 'x'),
  };
  return keys;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"keys never written give the caller's default", [](SettingsStore& s) { s.setInt("unrelated", 1); },
       [](const SettingsStore& s) {
         EXPECT_EQ(s.getInt("PlayerGold"), 0);
         // The same missing key is asked for with and without a default, so a store that
         // remembered the first answer would be caught.
         EXPECT_EQ(s.getInt("PlayerGold", 3000), 3000);
         EXPECT_EQ(s.getFloat("Progress"), 0.f);
         EXPECT_EQ(s.getFloat("Progress", 1.5f), 1.5f);
         EXPECT_EQ(s.getString("_LastNameID_"), "");
         EXPECT_EQ(s.getString("NextOrdinaryMusic_", "-1"), "-1");
         EXPECT_FALSE(s.hasKey("PlayerGold"));
       }},
      {"each type reads back, other types give the default",
       [](SettingsStore& s) {
         s.setInt("PlayerGold", 120);
         s.setFloat("Progress", 0.75f);
         s.setString("PlayerPlayMusicID_", "song_01");
         // Text that looks like a number, followed by an int that a float could hold exactly. The
         // check asks for both as another type and must get the default.
         s.setString("stamp", "2024");
         s.setInt("one", 1);
       },
       [](const SettingsStore& s) {
         EXPECT_EQ(s.getInt("PlayerGold", -1), 120);
         EXPECT_EQ(s.getFloat("PlayerGold", -1.f), -1.f);
         EXPECT_EQ(s.getString("PlayerGold", "d"), "d");
         EXPECT_EQ(s.getFloat("Progress", -1.f), 0.75f);
         EXPECT_EQ(s.getInt("Progress", -1), -1);
         EXPECT_EQ(s.getString("Progress", "d"), "d");
         EXPECT_EQ(s.getString("PlayerPlayMusicID_", "d"), "song_01");
         EXPECT_EQ(s.getInt("PlayerPlayMusicID_", -1), -1);
         EXPECT_EQ(s.getFloat("PlayerPlayMusicID_", -1.f), -1.f);
         // No conversions between types, not even where one would look harmless.
         EXPECT_EQ(s.getInt("stamp", -1), -1);
         EXPECT_EQ(s.getFloat("one", -1.f), -1.f);
         for (const char* k : {"PlayerGold", "Progress", "PlayerPlayMusicID_", "stamp", "one"})
           EXPECT_TRUE(s.hasKey(k)) << k;
       }},
      {"a later set replaces the value and the type",
       [](SettingsStore& s) {
         s.setInt("g", 1);
         // The pairs cover a change of value within one type and then changes from int to string,
         // string to float and float to int.
         s.setInt("g", 2);
         s.setInt("k", 5);
         s.setString("k", "five");
         s.setString("m", "x");
         s.setFloat("m", 2.5f);
         s.setFloat("n", 1.f);
         s.setInt("n", 7);
       },
       [](const SettingsStore& s) {
         EXPECT_EQ(s.getInt("g"), 2);
         EXPECT_EQ(s.getString("k", "d"), "five");
         // Asking for the old type must give the default; a store that kept a separate table for
         // each type and did not clear the others would still return 5.
         EXPECT_EQ(s.getInt("k", -1), -1);
         EXPECT_EQ(s.getFloat("m", -1.f), 2.5f);
         EXPECT_EQ(s.getString("m", "d"), "d");
         EXPECT_EQ(s.getInt("n", -1), 7);
         EXPECT_EQ(s.getFloat("n", -1.f), -1.f);
       }},
      {"extreme values keep every bit",
       [](SettingsStore& s) {
         s.setInt("min", INT_MIN);
         s.setInt("max", INT_MAX);
         s.setFloat("fmax", FLT_MAX);
         // The smallest positive float, which becomes zero wherever denormals are flushed.
         s.setFloat("denormal", std::numeric_limits<float>::denorm_min());
         // 0.1 has no exact binary form, so the exact comparison in the check fails if the value
         // went through a decimal text with too few digits.
         s.setFloat("tenth", 0.1f);
         s.setFloat("inf", std::numeric_limits<float>::infinity());
         s.setFloat("-inf", -std::numeric_limits<float>::infinity());
         // SQLite turns a NaN bound as a floating-point value into NULL, so this one does not
         // survive being stored as a plain REAL.
         s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
         s.setString("empty", "");
         s.setString("long", std::string(200000, 'z'));
         // The length of 3 keeps the NUL and the y after it; code that treats the value as a C
         // string would give back just x.
         s.setString("nul", std::string("x\0y", 3));
         s.setString("unicode", "進捗 ✓ 🎵");
         s.setString("sql", "'); DROP TABLE settings; --");
       },
       [](const SettingsStore& s) {
         EXPECT_EQ(s.getInt("min"), INT_MIN);
         EXPECT_EQ(s.getInt("max"), INT_MAX);
         EXPECT_EQ(s.getFloat("fmax"), FLT_MAX);
         EXPECT_EQ(s.getFloat("denormal"), std::numeric_limits<float>::denorm_min());
         EXPECT_EQ(s.getFloat("tenth"), 0.1f);
         EXPECT_EQ(s.getFloat("inf"), std::numeric_limits<float>::infinity());
         EXPECT_EQ(s.getFloat("-inf"), -std::numeric_limits<float>::infinity());
         // NaN is not equal even to itself, so EXPECT_EQ cannot be used. The default of 1 makes a
         // missing key fail the test.
         EXPECT_TRUE(std::isnan(s.getFloat("nan", 1.f)));
         // A stored empty string is a value, not a missing key.
         EXPECT_TRUE(s.hasKey("empty"));
         EXPECT_EQ(s.getString("empty", "default"), "");
         EXPECT_EQ(s.getString("long"), std::string(200000, 'z'));
         EXPECT_EQ(s.getString("nul"), std::string("x\0y", 3));
         EXPECT_EQ(s.getString("unicode"), "進捗 ✓ 🎵");
         EXPECT_EQ(s.getString("sql"), "'); DROP TABLE settings; --");
       }},
      {"odd keys are ordinary, distinct keys",
       [](SettingsStore& s) {
         // Each key gets its own number, index plus 100, so keys that a store confuses show up as
         // a wrong value. "Key", "key" and "key " hold 107, 108 and 109; ignoring case would leave
         // 108 under "Key".
         for (size_t i = 0; i < oddKeys().size(); ++i) s.setInt(oddKeys()[i], static_cast<int>(i) + 100);
       },
       [](const SettingsStore& s) {
         for (size_t i = 0; i < oddKeys().size(); ++i) {
           EXPECT_TRUE(s.hasKey(oddKeys()[i])) << i;
           EXPECT_EQ(s.getInt(oddKeys()[i], -1), static_cast<int>(i) + 100) << i;
         }
         // No key in this spelling was written, so finding it would mean that lookups ignore case.
         EXPECT_FALSE(s.hasKey("KEY"));
       }},
      {"deleteKey removes that key only",
       [](SettingsStore& s) {
         s.setInt("a", 1);
         s.setString("b", "x");
         s.setFloat("c", 1.f);
         s.deleteKey("a");
         // Deleting a key that does not exist must do nothing: no error, and no entry created, as
         // the check confirms.
         s.deleteKey("never written");
         s.deleteKey("c");
         // Written again after its deletion, so the check sees 3 and neither the old 1 nor a key
         // that stays deleted.
         s.setFloat("c", 3.f);
       },
       [](const SettingsStore& s) {
         EXPECT_FALSE(s.hasKey("a"));
         EXPECT_EQ(s.getInt("a", -1), -1);
         EXPECT_FALSE(s.hasKey("never written"));
         EXPECT_EQ(s.getString("b"), "x");
         EXPECT_EQ(s.getFloat("c"), 3.f);
       }},
      {"deleteAll clears every key and the store goes on",
       [](SettingsStore& s) {
         s.setInt("a", 1);
         s.setString("b", "x");
         s.setFloat("c", 1.f);
         s.deleteAll();
         // A write after the clearing shows that the store is still usable, and in the SQLite case
         // that its file still is after reopening.
         s.setInt("after", 9);
       },
       [](const SettingsStore& s) {
         for (const char* k : {"a", "b", "c"}) EXPECT_FALSE(s.hasKey(k)) << k;
         EXPECT_EQ(s.getString("b", "gone"), "gone");
         EXPECT_EQ(s.getInt("after"), 9);
       }},
  };
  return table;
}

template <typename Backend>
class SettingsStoreBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // A fatal failure in SetUp makes the framework skip the test body, so no store is opened
    // without a folder.
    ASSERT_TRUE(dir_.ok());
  }
  TempDir dir_;
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
// Runs the tests below once for each backend, with TypeParam naming the current one.
TYPED_TEST_SUITE(SettingsStoreBehaviour, Backends);

TYPED_TEST(SettingsStoreBehaviour, Table) {
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Each case has a file of its own, so keys left by one cannot satisfy or spoil another. The
    // this-> is required because dir_ belongs to a base class that depends on the template
    // parameter.
    const fs::path file = this->dir_.path() / ("case" + std::to_string(n++) + ".sqlite3");
    auto store = TypeParam::open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->isPersistent(), TypeParam::kPersistent);
    c.write(*store);
    c.check(*store);
    if constexpr (TypeParam::kPersistent) {
      // The first store has to be closed before the file is opened again, so that the second check
      // reads what reached the file and not what an open store still holds.
      store.reset();
      store = TypeParam::open(file);
      ASSERT_TRUE(store);
      // Added to the case name in failure messages, which tells a value lost on disk from one that
      // was wrong straight after writing.
      SCOPED_TRACE("after reopening");
      c.check(*store);
    }
  }
}

}  // namespace
}  // namespace rb
