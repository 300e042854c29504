/*
 * Turns tuning.json text into a ProfileTuning and tells what in it breaks the game's rules.
 * LoadProfileTuning parses the text and hands each list to readList with a reader for one record,
 * while single values are read with the current default as their fallback, so a bad value costs
 * only itself. CheckProfileTuning then looks at the finished result and only reports; it changes
 * nothing. LoadProfileTuningAtStart joins the two: it parses the content text, turns to the
 * built-in copy when that fails, checks whichever tuning is in use and logs every problem.
 */
#include "profile/ProfileTuning.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace rb {
namespace {

// The place of a name in these lists is its enumeration value, since getEnum casts the index:
// "Role" stands at 7 because RweardType::Role is 7. A member added to the enumeration needs its
// name at the same place here.
constexpr std::array kRweardTypeNames{"Gold",
                                      "Diamond",
                                      "MusicItem",
                                      "GoldAddDiamond",
                                      "GoldAddMusicItem",
                                      "DiamondAddMusicItem",
                                      "GoldDiamondAddMusicItem",
                                      "Role"};
constexpr std::array kLandRweardTypeNames{"None", "Diamond", "Role", "Music", "Free", "DiamondAndRole"};
constexpr std::array kRoleUnlockTypeNames{"None",    "Gold",  "Advertising", "GameNumber", "Reward",
                                          "Lottery", "Login", "Monopoly",    "PlayDice"};
constexpr std::array kAttributeTypeNames{"None", "Gold", "Hp"};

// An enumeration member written as its number or its name; anything else keeps `fallback`.
template <typename E, std::size_t N>
E getEnum(const Json& obj, std::string_view key, const std::array<const char*, N>& names, E fallback) {
  // A member that is not there keeps the fallback without a word; only a value that is present but
  // cannot be used reaches the warning below.
  const Json* v = json::member(obj, key);
  if (!v) return fallback;
  // Only whole numbers count: 2.0 is a floating-point value in JSON and ends at the warning.
  if (v->is_number_integer()) {
    // N bounds the cast, so no value outside the enumeration is made. With the six prize kinds, 5
    // gives DiamondAndRole and 6 keeps the fallback.
    const auto i = json::toInt(*v);
    if (i && *i >= 0 && static_cast<std::size_t>(*i) < N) return static_cast<E>(*i);
  } else if (v->is_string()) {
    // Names must match to the letter, upper and lower case included.
    const std::string& s = v->get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i)
      if (s == names[i]) return static_cast<E>(i);
  }
  log::warn("tuning: '", key, "' holds an unknown value (", json::describe(*v), "); kept ", static_cast<int>(fallback));
  return fallback;
}

// A length of time or a speed of the level: a negative one would lay the track or play the
// finish backwards, and one without bound would hold the run (a lead-in of 1e30 seconds never
// ends), so a value outside [0, max] keeps the default.
float getInRange(const Json& obj, std::string_view key, float max, float fallback) {
  const float v = json::getFloat(obj, key, fallback);
  // Both comparisons are false for a NaN, so that too ends at the warning and keeps the default.
  if (v >= 0.f && v <= max) return v;
  log::warn("tuning: '", key, "' must lie within 0-", max, " (not ", v, "); kept ", fallback);
  return fallback;
}
// The whole-number form, for times counted in full seconds. Callers with a float default cast
// kMaxTuningSeconds to float, because an int limit beside a float default would leave the call
// ambiguous between the two forms.
int getInRange(const Json& obj, std::string_view key, int max, int fallback) {
  const int v = json::getInt(obj, key, fallback);
  if (v >= 0 && v <= max) return v;
  log::warn("tuning: '", key, "' must lie within 0-", max, " (not ", v, "); kept ", fallback);
  return fallback;
}

// Entries that are not numbers are dropped silently, those too large for an int with a warning.
// Later entries move up in either case: 5, "x", 9 becomes 5, 9.
std::vector<int> getIntList(const Json& obj, std::string_view key) {
  std::vector<int> out;
  if (const Json* a = json::member(obj, key); a && a->is_array())
    for (const Json& v : *a) {
      if (!v.is_number()) continue;
      if (auto i = json::toInt(v))
        out.push_back(*i);
      else
        log::warn("tuning: skipped an entry of '", key, "' out of range (", json::describe(v), ")");
    }
  return out;
}

// Runs `read` over every object of the array member `key`.
template <typename T, typename F>
void readList(const Json& doc, std::string_view key, std::vector<T>& out, F read) {
  // Without the member the list stays as the caller passed it.
  const Json* a = json::member(doc, key);
  if (!a) return;
  if (!a->is_array()) {
    log::warn("tuning: '", key, "' is not a list; kept the default");
    return;
  }
  // Cleared only once the member is known to be a list, so a wrong type keeps the default while an
  // empty list really empties it.
  out.clear();
  for (const Json& e : *a) {
    // A skipped entry leaves no gap, so the entries behind it take lower positions. That matters
    // for lists read by position, such as the weeks of landRewards or the cells of a board.
    if (!e.is_object()) {
      log::warn("tuning: skipped an entry of '", key, "' that is not a record");
      continue;
    }
    out.push_back(read(e));
  }
}

// Name is the key that the other lists refer to, and it is kept as text even when the content
// writes a number, so that 3 and "3" name the same role.
RoleAssets readRole(const Json& j) {
  RoleAssets r;
  // A role name written as a number is taken as its decimal text.
  if (const Json* n = json::member(j, "Name"); n && n->is_number_integer() && json::toInt64(*n))
    r.Name = std::to_string(*json::toInt64(*n));
  else
    r.Name = json::getString(j, "Name");
  r.Main = json::getString(j, "Main");
  r.Head = json::getString(j, "Head");
  r.UnlockType = getEnum(j, "UnlockType", kRoleUnlockTypeNames, RoleUnlockType::None);
  r.GoldNumber = json::getInt(j, "GoldNumber");
  r.RoleAttributeType = getEnum(j, "RoleAttributeType", kAttributeTypeNames, AttributeType::None);
  r.HP = json::getInt(j, "HP");
  r.CoinPercent = json::getFloat(j, "CoinPercent");
  // The showcase index counts from 1, hence the default of 1 where the other numbers of a role
  // have none given.
  r.SettlementId = json::getInt(j, "SettlementId", 1);
  r.AdNumber = json::getInt(j, "AdNumber");
  return r;
}

// An unknown or missing rweardType becomes Gold, so such an entry is counted with the gold entries
// in CheckProfileTuning.
RewardData readReward(const Json& j) {
  RewardData r;
  r.rweardType = getEnum(j, "rweardType", kRweardTypeNames, RweardType::Gold);
  r.goldNumber = json::getInt(j, "goldNumber");
  r.diamondNumber = json::getInt(j, "diamondNumber");
  r.probability = json::getInt(j, "probability");
  r.head = json::getString(j, "head");
  r.roleId = json::getString(j, "roleId");
  return r;
}

// Reads one day of the login reward; readLoginBonus calls it for each day it finds.
LandReward readLandReward(const Json& j) {
  LandReward r;
  r.id = json::getInt(j, "id");
  r.landRweardType = getEnum(j, "landRweardType", kLandRweardTypeNames, LandRweardType::None);
  r.diamondNumber = json::getInt(j, "diamondNumber");
  r.roleIdName = json::getString(j, "roleIdName");
  r.musicName = json::getString(j, "musicName");
  r.head = json::getString(j, "head");
  return r;
}

// The order must follow LoginBonus::Day, because the index of a name here is the day index passed
// to it: "OneDay" fills Day(0), "SevenDay" Day(6).
constexpr std::array kWeekDays{"OneDay", "TwoDay", "ThreeDay", "FourDay", "FiveDay", "SixDay", "SevenDay"};

LoginBonus readLoginBonus(const Json& j) {
  // A day that is missing or not an object stays a default LandReward of kind None, and the other
  // days are still read.
  LoginBonus b;
  for (int d = 0; d < 7; ++d)
    if (const Json* day = json::member(j, kWeekDays[d]); day && day->is_object()) b.Day(d) = readLandReward(*day);
  return b;
}

// An unknown prize kind turns into None, the empty entry, but its probability is kept, so it still
// holds its tickets in the pool.
GuagualeReward readGuaguale(const Json& j) {
  GuagualeReward r;
  r.id = json::getInt(j, "id");
  r.landRweardType = getEnum(j, "landRweardType", kLandRweardTypeNames, LandRweardType::None);
  r.diamondNumber = json::getInt(j, "diamondNumber");
  r.roleIdName = json::getString(j, "roleIdName");
  r.musicName = json::getString(j, "musicName");
  r.headName = json::getString(j, "headName");
  r.head = json::getString(j, "head");
  r.probability = json::getInt(j, "probability");
  r.cotent = json::getString(j, "cotent");
  return r;
}

PushDatas readPush(const Json& j) {
  PushDatas r;
  r.id = json::getInt(j, "id");
  r.landRweardType = getEnum(j, "landRweardType", kLandRweardTypeNames, LandRweardType::None);
  r.goldNumber = json::getInt(j, "goldNumber");
  r.head = json::getString(j, "head");
  r.probability = json::getInt(j, "probability");
  return r;
}

ChallengeLevelDatas readChallenge(const Json& j) {
  ChallengeLevelDatas r;
  r.id = json::getInt(j, "id");
  r.landRweardType = getEnum(j, "landRweardType", kLandRweardTypeNames, LandRweardType::None);
  r.goldNumber = json::getInt(j, "goldNumber");
  return r;
}

// Serves monopolyDatas and playDiceDatas alike, since PlayDiceDatas is another name for
// MonopolyDatas.
MonopolyDatas readCell(const Json& j) {
  MonopolyDatas r;
  r.landRweardType = getEnum(j, "landRweardType", kLandRweardTypeNames, LandRweardType::None);
  r.goldNumber = json::getInt(j, "goldNumber");
  r.RoleName = json::getString(j, "RoleName");
  r.roleHead = json::getString(j, "roleHead");
  r.goldHead = json::getString(j, "goldHead");
  return r;
}

// The three number lists are read apart from each other and their lengths are not compared here.
StarReward readStarReward(const Json& j) {
  StarReward r;
  r.groupId = json::getInt(j, "groupId");
  r.rewardNumber = getIntList(j, "rewardNumber");
  r.goldReward = getIntList(j, "goldReward");
  r.diamondReward = getIntList(j, "diamondReward");
  return r;
}

// Accepts only the one plain spelling of a number that is not negative: "0" and "12" pass, while
// "", "-3", "012" and "1a" do not.
bool isDecimalName(const std::string& s) {
  if (s.empty()) return false;
  long long v = 0;
  // from_chars stops at the first character that is no digit and still reports success, as with
  // "1a", so the end pointer has to be compared as well. A number too large for long long comes
  // back as an error.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "01" would give the same number as "1" but another key suffix.
  return ec == std::errc() && p == s.data() + s.size() && v >= 0 && (s.size() == 1 || s[0] != '0');
}

}  // namespace

// When the text cannot be used, the answer carries the reason in parseError and an untouched
// default tuning, so callers must look at parseError first.
TuningLoad LoadProfileTuning(std::string_view text) {
  TuningLoad out;
  auto parsed = parseJson(text);
  if (!parsed) {
    out.parseError = parsed.error();
    return out;
  }
  const Json& doc = *parsed;
  if (!doc.is_object()) {
    out.parseError = "the root is not an object";
    return out;
  }
  // A reference into the result: each read below passes the present value of a field as its
  // fallback, which is how the defaults written in the header survive a missing member.
  ProfileTuning& t = out.tuning;
  readList(doc, "Roles", t.Roles, readRole);
  readList(doc, "dailyRewards", t.dailyRewards, readReward);
  readList(doc, "landRewards", t.landRewards, readLoginBonus);
  readList(doc, "guagualeRewards", t.guagualeRewards, readGuaguale);
  readList(doc, "pushDatas", t.pushDatas, readPush);
  readList(doc, "challengeLevelDatas", t.challengeLevelDatas, readChallenge);
  readList(doc, "monopolyDatas", t.monopolyDatas, readCell);
  readList(doc, "playDiceDatas", t.playDiceDatas, readCell);
  readList(doc, "starRewards", t.starRewards, readStarReward);
  // This list holds plain strings, which readList would skip as not being records. Entries of
  // another type are left out without a warning.
  if (const Json* a = json::member(doc, "guideTapMusicList"); a && a->is_array()) {
    for (const Json& v : *a)
      if (v.is_string()) t.guideTapMusicList.push_back(v.get<std::string>());
  }

  t.GuideMusicName = json::getString(doc, "GuideMusicName", t.GuideMusicName);
  if (const Json* n = json::member(doc, "onTrialName"); n && n->is_number_integer() && json::toInt64(*n))
    t.onTrialName = std::to_string(*json::toInt64(*n));
  else
    t.onTrialName = json::getString(doc, "onTrialName", t.onTrialName);
  // Counted in minutes, unlike the times below, and not held to kMaxTuningSeconds.
  // CheckProfileTuning reports a value that is not positive but leaves it in place.
  t.onTrialTime = json::getFloat(doc, "onTrialTime", t.onTrialTime);
  t.goldUINumber = json::getInt(doc, "goldUINumber", t.goldUINumber);
  t.DailySongDeliveryCompleteStar = json::getInt(doc, "DailySongDeliveryCompleteStar", t.DailySongDeliveryCompleteStar);
  t.newSongNumberStar = json::getInt(doc, "newSongNumberStar", t.newSongNumberStar);
  // From here to endMoveSpeed a value outside its range is replaced by the default, because the
  // level runs on these numbers directly.
  t.resurrectionTime = getInRange(doc, "resurrectionTime", kMaxTuningSeconds, t.resurrectionTime);
  t.InvincibleTime = getInRange(doc, "InvincibleTime", kMaxTuningSeconds, t.InvincibleTime);
  t.delayTime = getInRange(doc, "delayTime", float(kMaxTuningSeconds), t.delayTime);
  t.backwardTime = getInRange(doc, "backwardTime", float(kMaxTuningSeconds), t.backwardTime);
  t.endAnimatorTime = getInRange(doc, "endAnimatorTime", float(kMaxTuningSeconds), t.endAnimatorTime);
  t.endCameraMoveTime = getInRange(doc, "endCameraMoveTime", float(kMaxTuningSeconds), t.endCameraMoveTime);
  t.endMoveTime = getInRange(doc, "endMoveTime", float(kMaxTuningSeconds), t.endMoveTime);
  t.endMoveSpeed = getInRange(doc, "endMoveSpeed", kMaxSongSpeed, t.endMoveSpeed);
  t.guideTapHoldX = json::getFloat(doc, "guideTapHoldX", t.guideTapHoldX);
  t.lineMultiple = json::getFloat(doc, "lineMultiple", t.lineMultiple);
  return out;
}

// The roles come first because the later checks look names up in the set gathered from them. A
// problem does not end the checking, so one pass lists them all.
std::vector<std::string> CheckProfileTuning(const ProfileTuning& t, const SongTable& songs) {
  std::vector<std::string> problems;
  auto report = [&](std::string field, std::string what) { problems.push_back(field + ": " + what); };

  // Roles.
  std::set<std::string> roleNames;
  for (std::size_t i = 0; i < t.Roles.size(); ++i) {
    const RoleAssets& r = t.Roles[i];
    // A name that is not a decimal number never enters roleNames. Entries elsewhere that refer to
    // it are therefore reported as naming an unknown role too.
    if (!isDecimalName(r.Name))
      report("Roles", "entry " + std::to_string(i) + " has the name '" + r.Name + "', not a decimal number");
    else if (!roleNames.insert(r.Name).second)
      report("Roles", "the name '" + r.Name + "' is used twice");
    if (r.Main.empty()) report("Roles", "role '" + r.Name + "' has no runner (Main)");
  }
  if (!roleNames.count("1")) report("Roles", "there is no role \"1\" (the default selection)");
  auto hasRole = [&](const std::string& n) { return roleNames.count(n) > 0; };

  std::set<std::string> songNames;
  const datatable_level* guide = nullptr;
  // Gathers the song names for hasSong and keeps the first row whose path is the guide song.
  for (const auto& [id, row] : songs) {
    songNames.insert(row.musicPath);
    if (row.musicPath == t.GuideMusicName && !guide) guide = &row;
  }
  // An empty table means that no songs were given to check against. hasSong then answers true for
  // any name, so that not every song is reported as unknown.
  const bool checkSongs = !songs.empty();
  auto hasSong = [&](const std::string& n) { return !checkSongs || songNames.count(n) > 0; };

  if (checkSongs) {
    if (!guide)
      report("GuideMusicName", "'" + t.GuideMusicName + "' is not a song of the song table");
    else if (guide->disable)
      report("GuideMusicName", "'" + t.GuideMusicName + "' is disabled in the song table");
  }

  // The card reward's pools.
  {
    // The largest gold amount has to be known before the entries below it can be counted, hence
    // two passes. Gold entries of 100, 500 and 500 give goldMax 500 and goldBelowMax 1; if all
    // were 500, goldBelowMax would be 0 and a problem is reported.
    int goldMax = 0, gold = 0, goldBelowMax = 0, music = 0, roles = 0;
    for (const RewardData& r : t.dailyRewards)
      if (r.rweardType == RweardType::Gold) goldMax = std::max(goldMax, r.goldNumber);
    for (const RewardData& r : t.dailyRewards) {
      if (r.rweardType == RweardType::Gold) {
        ++gold;
        if (r.goldNumber < goldMax) ++goldBelowMax;
      } else if (r.rweardType == RweardType::MusicItem) {
        // The sums further down ask for at least one MusicItem entry, and at least two MusicItem
        // and Role entries together. One of each is just enough: 1 + 7 and 1 + 1 + 6 both make
        // eight.
        ++music;
      } else if (r.rweardType == RweardType::Role) {
        ++roles;
        if (!hasRole(r.roleId)) report("dailyRewards", "a Role entry names the unknown role '" + r.roleId + "'");
      }
    }
    if (goldBelowMax == 0) report("dailyRewards", "no Gold entry below the largest gold amount");
    if (gold == 0) report("dailyRewards", "no Gold entry to fill the prize pool");
    // The other cards draw from the MusicItem entries (and the Role entries once the first big
    // prize was won) plus 7 gold draws for a new player, 6 afterwards.
    if (music + 7 < 8 || music + roles + 6 < 8)
      report("dailyRewards", "fewer than eight entries in the prize pool of the other cards");
    // The size is tested first because the subtraction is unsigned and would wrap around for a
    // shorter list. With ten entries the one looked at is index 7.
    if (t.dailyRewards.size() < 3 || t.dailyRewards[t.dailyRewards.size() - 3].rweardType != RweardType::Gold)
      report("dailyRewards", "the entry third from the end is not a Gold entry (the fallback prize)");
    if (roles == 0) report("dailyRewards", "no Role entry for a new player");
  }

  if (t.landRewards.empty()) report("landRewards", "the list is empty");
  for (std::size_t w = 0; w < t.landRewards.size(); ++w)
    for (int d = 0; d < 7; ++d) {
      // Weeks and days count from 0 in the code and from 1 in the report, so landRewards[0].Day(0)
      // is named week 1 day 1.
      const LandReward& day = t.landRewards[w].Day(d);
      const std::string where = "week " + std::to_string(w + 1) + " day " + std::to_string(d + 1);
      // Both kinds hand out a role, so both need a roleIdName that exists.
      if ((day.landRweardType == LandRweardType::Role || day.landRweardType == LandRweardType::DiamondAndRole) &&
          !hasRole(day.roleIdName))
        report("landRewards", where + " names the unknown role '" + day.roleIdName + "'");
      // The empty name is tested on its own, since hasSong accepts it when there is no song table.
      if (day.landRweardType == LandRweardType::Music && (day.musicName.empty() || !hasSong(day.musicName)))
        report("landRewards", where + " names the unknown song '" + day.musicName + "'");
    }

  // An entry with a probability of 0 or less cannot be drawn, so at least one has to be above
  // that.
  if (std::none_of(t.guagualeRewards.begin(), t.guagualeRewards.end(),
                   [](const GuagualeReward& r) { return r.probability > 0; }))
    report("guagualeRewards", "no entry with a positive probability");
  for (const GuagualeReward& r : t.guagualeRewards) {
    if (r.landRweardType == LandRweardType::Role && !hasRole(r.roleIdName))
      report("guagualeRewards", "entry " + std::to_string(r.id) + " names the unknown role '" + r.roleIdName + "'");
    if (r.landRweardType == LandRweardType::Music && (r.musicName.empty() || !hasSong(r.musicName)))
      report("guagualeRewards", "entry " + std::to_string(r.id) + " names the unknown song '" + r.musicName + "'");
  }

  // Role and song offers drop out once nothing is left to unlock. A gold entry, written as
  // Diamond, is the one kind that stays, so it must be there with tickets of its own.
  if (std::none_of(t.pushDatas.begin(), t.pushDatas.end(),
                   [](const PushDatas& p) { return p.landRweardType == LandRweardType::Diamond && p.probability > 0; }))
    report("pushDatas", "no Diamond entry with a positive probability");

  if (t.challengeLevelDatas.size() != 3)
    report("challengeLevelDatas", "holds " + std::to_string(t.challengeLevelDatas.size()) + " entries, not three");

  // Both boards follow the same rules; `field` only says which one a report is about.
  auto checkBoard = [&](const char* field, const std::vector<MonopolyDatas>& cells) {
    // The empty test has to come first, as back() must not be called on an empty list.
    if (cells.empty() || cells.back().landRweardType != LandRweardType::DiamondAndRole)
      report(field, "the last cell is not the end cell (DiamondAndRole)");
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const MonopolyDatas& c = cells[i];
      if ((c.landRweardType == LandRweardType::Role || c.landRweardType == LandRweardType::DiamondAndRole) &&
          !hasRole(c.RoleName))
        report(field, "cell " + std::to_string(i + 1) + " names the unknown role '" + c.RoleName + "'");
    }
  };
  checkBoard("monopolyDatas", t.monopolyDatas);
  checkBoard("playDiceDatas", t.playDiceDatas);

  if (!hasRole(t.onTrialName)) report("onTrialName", "'" + t.onTrialName + "' is not a role");
  // Written as a negation so that a NaN is reported as well.
  if (!(t.onTrialTime > 0)) report("onTrialTime", "the trial length is not positive");

  if (checkSongs)
    for (const std::string& s : t.guideTapMusicList)
      if (!hasSong(s)) report("guideTapMusicList", "'" + s + "' is not a song of the song table");
  return problems;
}

// Falls back only when the text does not parse. A text that parses but breaks the rules stays in
// use, with its problems reported.
TuningStartup LoadProfileTuningAtStart(std::string_view contentText, const SongTable& songs) {
  TuningStartup out;
  TuningLoad load = LoadProfileTuning(contentText);
  if (!load.parseError.empty()) {
    out.problems.push_back("tuning.json: " + load.parseError + "; the built-in copy is used");
    out.usedBuiltin = true;
    // Replaces the whole load, its parseError included, so the test after it speaks of the
    // built-in copy. Should that fail too, the defaults of ProfileTuning remain.
    load = LoadProfileTuning(BuiltinProfileTuningJson());
    if (!load.parseError.empty()) out.problems.push_back("built-in tuning.json: " + load.parseError);
  }
  out.tuning = std::move(load.tuning);
  // Runs on the tuning really in use, so after a fallback the built-in copy is checked against the
  // song table as well.
  for (std::string& p : CheckProfileTuning(out.tuning, songs)) out.problems.push_back(std::move(p));
  for (const std::string& p : out.problems) log::error("tuning: ", p);
  return out;
}

}  // namespace rb
