/*
 * Checks ports: named slots that a caller invokes and that other code fills for as long as it
 * keeps the handle returned by plug. Most tests share a few static ports, so each test keeps its
 * plugs in local handles and leaves the ports empty for the next. A call through a filled port
 * reaches the plugged function or object, while a call on an empty one depends on the port's need
 * and on the build. With RB_CHECKS set, death tests expect the process to stop with a message;
 * without it, a fixture sends the log to a file and counts its lines.
 */
#include "platform/core/Port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// An interface with safe bodies: a release build falls back on them while its port is empty.
class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet(const std::string& /*who*/) { return "fallback"; }
};
class Loud final : public Greeter {
 public:
  std::string Greet(const std::string& who) override { return "HELLO " + who; }
};

// An abstract one names its fallback.
class Counter {
 public:
  virtual ~Counter() = default;
  virtual int Count() const = 0;
};
class Fixed final : public Counter {
 public:
  explicit Fixed(int n) : n_(n) {}
  int Count() const override { return n_; }

 private:
  int n_;
};
// No test plugs the counter port, so reading -1 through it shows that the answer came from this
// object and not from a zero default.
Fixed noCount{-1};

struct TestPorts {
  static inline Port<int(int)> twice{"test.twice"};
  static inline Port<void(std::string)> said{"test.said"};
  static inline Port<Greeter> greeter{"test.greeter"};
  static inline Port<Counter> counter{"test.counter", noCount};
  static inline OptionalPort<int()> extra{"test.extra"};
  static inline OptionalPort<void()> poke{"test.poke"};
  static inline OptionalPort<Greeter> maybeGreeter{"test.maybeGreeter"};
};

// The result points into the caller's vector, so that vector must outlive it; null means that no
// port has the name. A temporary list will do only where the pointer is compared with null and
// then dropped.
const PortInfo* info(const std::vector<PortInfo>& all, const std::string& name) {
  auto it = std::find_if(all.begin(), all.end(), [&](const PortInfo& p) { return p.name == name; });
  return it == all.end() ? nullptr : &*it;
}

TEST(Port, APlugLastsExactlyAsLongAsItsHandle) {
  // Declared outside the block so that the object outlives the handle that plugs it.
  Loud loud;
  {
    PortPlug fn = TestPorts::twice.plug([](int v) { return 2 * v; });
    PortPlug obj = TestPorts::greeter.plug(loud);
    EXPECT_EQ(TestPorts::twice(21), 42);
    EXPECT_EQ(TestPorts::greeter->Greet("you"), "HELLO you");

    std::vector<PortPlug> held;
    held.push_back(std::move(fn));
    held.emplace_back();  // the vector grows: its handles move, their ports stay plugged
    held.emplace_back();
    // Moving hands the plug over: the source goes inactive, so when it is destroyed it cannot
    // empty a port that the vector's handle now holds.
    EXPECT_FALSE(fn.active());
    EXPECT_TRUE(held.front().active());
    EXPECT_TRUE(TestPorts::twice.plugged());
    // The front handle is the one for twice, the first pushed. Unplugging empties that port at
    // once, though the handle itself lives on, and leaves the greeter port alone.
    held.front().unplug();
    EXPECT_FALSE(TestPorts::twice.plugged());
    EXPECT_TRUE(TestPorts::greeter.plugged());
  }
  EXPECT_FALSE(TestPorts::greeter.plugged()) << "the handle went out of scope";
  // Free again: the next plug takes.
  PortPlug again = TestPorts::twice.plug([](int v) { return v + 1; });
  EXPECT_EQ(TestPorts::twice(1), 2);
}

TEST(Port, TheRegistryListsEveryPortWithItsKindNeedAndState) {
  PortPlug p = TestPorts::said.plug([](std::string) {});
  // The list shows the ports as they are at this call, so the plug above must already be in place
  // for test.said to count as plugged.
  const std::vector<PortInfo> all = PortBase::All();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; }));
  const PortInfo* said = info(all, "test.said");
  const PortInfo* greeter = info(all, "test.greeter");
  const PortInfo* extra = info(all, "test.extra");
  // Stops here if a name is missing, since the lines below dereference all three pointers.
  ASSERT_TRUE(said && greeter && extra);
  EXPECT_TRUE(said->plugged);
  EXPECT_EQ(said->kind, PortKind::Function);
  EXPECT_EQ(greeter->kind, PortKind::Interface);
  EXPECT_EQ(greeter->need, PortNeed::Required);
  EXPECT_EQ(extra->need, PortNeed::Optional);

  // A port is listed only if it is both required and empty. The three lookups take one case each:
  // required and empty, required but plugged, and optional.
  const std::vector<std::string> empty = PortBase::EmptyRequired();
  EXPECT_NE(std::find(empty.begin(), empty.end(), "test.greeter"), empty.end());
  EXPECT_EQ(std::find(empty.begin(), empty.end(), "test.said"), empty.end()) << "plugged";
  EXPECT_EQ(std::find(empty.begin(), empty.end(), "test.extra"), empty.end()) << "optional ports may be empty";
}

TEST(Port, AnOptionalPortIsAskedAtItsCallSite) {
  // Each shape of optional port reports emptiness in its own way: a function with a result gives
  // nullopt, a void one gives false for "not called", and an interface gives a null pointer.
  EXPECT_EQ(TestPorts::extra.callIfPlugged(), std::nullopt);
  EXPECT_FALSE(TestPorts::poke.callIfPlugged());
  EXPECT_EQ(TestPorts::maybeGreeter.get(), nullptr);
  int pokes = 0;
  Loud loud;
  PortPlug a = TestPorts::extra.plug([] { return 7; });
  PortPlug b = TestPorts::poke.plug([&] { ++pokes; });
  PortPlug c = TestPorts::maybeGreeter.plug(loud);
  EXPECT_EQ(TestPorts::extra.callIfPlugged(), 7);
  EXPECT_TRUE(TestPorts::poke.callIfPlugged());
  EXPECT_EQ(pokes, 1);
  EXPECT_EQ(TestPorts::maybeGreeter.get(), &loud);
}

TEST(Port, AHandleOutlivingItsPortIsInert) {
  // Declared before the block so that it is still alive after the port it was plugged into has
  // been destroyed.
  PortPlug plug;
  {
    Port<void()> local{"test.local"};
    plug = local.plug([] {});
    EXPECT_TRUE(local.plugged());
    EXPECT_NE(info(PortBase::All(), "test.local"), nullptr);
  }
  EXPECT_FALSE(plug.active());
  EXPECT_EQ(info(PortBase::All(), "test.local"), nullptr) << "a destroyed port leaves the registry";
  // Unplugging by hand after the port has gone must do nothing, and so must the handle's
  // destructor that follows.
  plug.unplug();
}

#if RB_CHECKS

// Checked builds stop at once, naming the port.
TEST(PortDeathTest, AnEmptyRequiredPortStopsWithItsName) {
  // In this style the child process runs the test again from its start up to the dying statement,
  // so the setup above that statement happens in the child too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(TestPorts::twice(1), "required port 'test.twice' called while empty");
  EXPECT_DEATH(TestPorts::counter->Count(), "required port 'test.counter' called while empty");
}

TEST(PortDeathTest, PluggingTwiceStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Must stay in scope while the second plug is tried; otherwise the port would be free and
  // nothing would stop.
  PortPlug first = TestPorts::said.plug([](std::string) {});
  EXPECT_DEATH({ PortPlug second = TestPorts::said.plug([](std::string) {}); }, "port 'test.said' is already plugged");
}

TEST(AssertDeathTest, AFailedCheckStopsWithItsMessageAndPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int index = 30;
  // The message parts are joined in order, the number included, and the failed expression and its
  // place follow in brackets. The brackets are escaped because the expected text is a regular
  // expression.
  EXPECT_DEATH(RB_ASSERT_MSG(index < 25, "index ", index, " is past the end"),
               "index 30 is past the end \\(index < 25 failed at .*PortTest.cpp");
}

#else

// Release builds log once and go on with a safe value.
class PortReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side from counting each other's lines,
    // and the removal below clears a file left behind under the same id.
    path = std::filesystem::temp_directory_path() / ("rb_port_log_" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    log::setQuiet(true);
    log::setFile(path.string());
  }
  void TearDown() override {
    log::setFile("");
    log::setQuiet(false);
    std::filesystem::remove(path);
  }
  // Counts matching lines, not matches: a line holding the text twice adds one. If the file cannot
  // be opened the loop never runs and the count is 0.
  int linesWith(const std::string& text) const {
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(text) != std::string::npos;
    return n;
  }
  std::filesystem::path path;
};

TEST_F(PortReleaseTest, AnEmptyRequiredPortLogsOnceAndGivesASafeValue) {
  // Two calls during one empty spell give the int default, 0, both times but leave a single line
  // in the log, as counted below.
  EXPECT_EQ(TestPorts::twice(5), 0);
  EXPECT_EQ(TestPorts::twice(6), 0);
  TestPorts::said("nobody hears");
  EXPECT_EQ(TestPorts::greeter->Greet("x"), "fallback") << "the interface's own safe body";
  EXPECT_EQ(TestPorts::counter->Count(), -1) << "the fallback named at the declaration";
  EXPECT_EQ(linesWith("required port 'test.twice' called while empty"), 1);
  EXPECT_EQ(linesWith("required port 'test.greeter' called while empty"), 1);
  // Plugged and emptied again, it reports again: a new mistake.
  {
    PortPlug p = TestPorts::twice.plug([](int v) { return v; });
  }
  // The count is over the whole file: one line from the first empty spell and one from this spell
  // make 2.
  EXPECT_EQ(TestPorts::twice(5), 0);
  EXPECT_EQ(linesWith("required port 'test.twice' called while empty"), 2);
}

TEST_F(PortReleaseTest, PluggingTwiceKeepsTheFirstPlug) {
  PortPlug first = TestPorts::twice.plug([](int v) { return v * 10; });
  PortPlug second = TestPorts::twice.plug([](int v) { return v * 100; });
  EXPECT_FALSE(second.active());
  // The first plug answers 1 * 10 = 10; had the second replaced it, the result would be 100.
  EXPECT_EQ(TestPorts::twice(1), 10);
  // Overwriting the refused handle releases it, which must not empty a port it never held.
  second = PortPlug();
  EXPECT_TRUE(TestPorts::twice.plugged()) << "dropping the refused handle leaves the first plug";
  EXPECT_EQ(linesWith("port 'test.twice' is already plugged"), 1);
}

TEST_F(PortReleaseTest, AFailedCheckIsLoggedOncePerPlace) {
  int passes = 0;
  // Step 0 passes, step 1 fails and is logged, and step 2 fails at the same place in silence. The
  // messages differ, so it is the place and not the text that decides. The macro still yields the
  // condition's value each time, hence one pass.
  for (int i = 0; i < 3; ++i)
    if (RB_VERIFY_MSG(i < 1, "step ", i, " is too far")) ++passes;
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(linesWith("step 1 is too far (i < 1 failed at"), 1);
  EXPECT_EQ(linesWith("step 2 is too far"), 0) << "the place has reported already";
}

#endif

}  // namespace
}  // namespace rb
