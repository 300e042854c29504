/*
 * Keeps a list of notifications to fire at local times, mirrors it in a JSON file and puts the due
 * ones on the desktop. The constructor loads the file and then follows the focus signal. A channel
 * must be known, from the file or from registerChannel(), before anything can be sent on it.
 * update(), run as a frame system once attachTo() has been called, hands due entries to the
 * presenter, then drops or reschedules them and saves. The libnotify presenter owns the objects it
 * has shown, keyed by the ids the schedule gave out.
 */
#include "platform/sdk/NotificationDesktop.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"

namespace fs = std::filesystem;

namespace rb {
namespace {

// Starts libnotify on the first show(), not on construction. Each object in shown_ carries one
// reference owned here, given back by close() or the destructor.
class LibnotifyPresenter final : public NotificationPresenter {
 public:
  LibnotifyPresenter(std::string appName, std::string iconFolder)
      : appName_(std::move(appName)), iconFolder_(std::move(iconFolder)) {}
  ~LibnotifyPresenter() override {
    // The references go back while the library is still initialised, so notify_uninit() has to
    // come last.
    for (auto& [id, n] : shown_) g_object_unref(G_OBJECT(n));
    if (initialised_) notify_uninit();
  }

  bool show(int id, const LocalNotification& n) override {
    if (unavailable_) return false;
    if (!initialised_) {
      if (!notify_init(appName_.c_str())) return fail("libnotify could not start");
      initialised_ = true;
    }
    std::string icon;
    // A large icon counts only if its .png is a regular file in the folder; otherwise the
    // notification goes out without one. The error_code overload keeps a file system error from
    // throwing.
    if (!iconFolder_.empty() && !n.largeIcon.empty()) {
      fs::path p = fs::path(iconFolder_) / (n.largeIcon + ".png");
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) icon = p.string();
    }
    NotifyNotification* note =
        notify_notification_new(n.title.c_str(), n.text.c_str(), icon.empty() ? nullptr : icon.c_str());
    GError* err = nullptr;
    if (!notify_notification_show(note, &err)) {
      // GError is optional here, so the text is copied out before the error is freed, and `note`
      // is released because shown_ has not taken it yet.
      std::string why = err ? err->message : "unknown reason";
      if (err) g_error_free(err);
      g_object_unref(G_OBJECT(note));
      return fail(why);
    }
    // A repeating notification comes back under the same id. Its older copy is closed only after
    // the new one was shown, so a failed show leaves the old one and its map entry alone.
    close(id);
    shown_[id] = note;
    return true;
  }

  // An id that is not in shown_ is ignored, which lets show() call this for a first appearance
  // too.
  void close(int id) override {
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    notify_notification_close(it->second, nullptr);
    g_object_unref(G_OBJECT(it->second));
    shown_.erase(it);
  }

 private:
  bool fail(const std::string& why) {
    // This flag is never reset, so show() returns early from now on and the warning is logged once
    // per presenter.
    unavailable_ = true;
    log::warn("notifications: desktop notifications are unavailable (", why, "); reminders will not be shown");
    return false;
  }

  std::string appName_, iconFolder_;
  bool initialised_ = false;
  bool unavailable_ = false;
  std::map<int, NotifyNotification*> shown_;
};

// The enums are stored as their integer values, so renumbering an enumerator would change the
// meaning of saved files. The keys must match those read by channelFromJson().
nlohmann::ordered_json channelToJson(const NotificationChannel& c) {
  nlohmann::ordered_json j;
  j["id"] = c.id;
  j["name"] = c.name;
  j["description"] = c.description;
  j["importance"] = static_cast<int>(c.importance);
  j["canShowBadge"] = c.canShowBadge;
  j["enableLights"] = c.enableLights;
  j["enableVibration"] = c.enableVibration;
  j["canBypassDnd"] = c.canBypassDnd;
  j["lockScreenVisibility"] = static_cast<int>(c.lockScreenVisibility);
  j["vibrationPattern"] = c.vibrationPattern;
  return j;
}

NotificationChannel channelFromJson(const Json& j) {
  NotificationChannel c;
  c.id = json::getString(j, "id");
  c.name = json::getString(j, "name");
  c.description = json::getString(j, "description");
  // The fallbacks 3 and 1 are Default and Public, the same values a fresh NotificationChannel has.
  c.importance = static_cast<NotificationImportance>(json::getInt(j, "importance", 3));
  c.canShowBadge = json::getBool(j, "canShowBadge", true);
  c.enableLights = json::getBool(j, "enableLights");
  c.enableVibration = json::getBool(j, "enableVibration");
  c.canBypassDnd = json::getBool(j, "canBypassDnd");
  c.lockScreenVisibility = static_cast<NotificationVisibility>(json::getInt(j, "lockScreenVisibility", 1));
  if (const Json* v = json::member(j, "vibrationPattern"); v && v->is_array())
    for (const auto& x : *v)
      if (x.is_number_integer()) c.vibrationPattern.push_back(x.get<int64_t>());
  return c;
}

// The milliseconds are cleared on a copy, so the file holds whole seconds while the entry in
// memory keeps its exact time.
std::string timeText(const LocalDateTime& t) {
  LocalDateTime whole = t;
  whole.millisecond = 0;
  return whole.toString();
}

}  // namespace

std::unique_ptr<NotificationPresenter> makeLibnotifyPresenter(std::string appName, std::string iconFolder) {
  return std::make_unique<LibnotifyPresenter>(std::move(appName), std::move(iconFolder));
}

DesktopNotificationService::DesktopNotificationService(std::string folder,
                                                       std::unique_ptr<NotificationPresenter> presenter)
    : folder_(std::move(folder)), presenter_(std::move(presenter)) {
  load();
  // The present focus is read once as a starting point; after that the listener keeps focused_ up
  // to date.
  focused_ = AppLifecycle::hasFocus();
  focusListener_ = AppLifecycle::onFocusChanged().add([this](bool focused) { focused_ = focused; });
}

DesktopNotificationService::~DesktopNotificationService() {
  // The stored pointer is used only if it is still the current engine, since the engine may have
  // gone before this service. Removing the system matters because its callback captures `this`.
  if (engine_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(systemId_);
}

std::string DesktopNotificationService::schedulePath() const {
  return (fs::path(folder_) / "notifications.json").string();
}

// A missing file leaves the defaults in place, and an unreadable one does too after a warning.
// Single bad entries are skipped without giving up the rest.
void DesktopNotificationService::load() {
  std::error_code ec;
  if (!fs::exists(schedulePath(), ec)) return;
  auto doc = readJsonFile(schedulePath());
  if (!doc.ok() || !doc->is_object()) {
    log::warn("notifications: the saved schedule cannot be read and is started afresh: ",
              doc.ok() ? std::string("not an object") : doc.error());
    return;
  }
  nextId_ = std::max(1, json::getInt(*doc, "nextId", 1));
  if (const Json* cs = json::member(*doc, "channels"); cs && cs->is_array())
    for (const auto& c : *cs)
      if (c.is_object()) channels_.push_back(channelFromJson(c));
  if (const Json* ss = json::member(*doc, "scheduled"); ss && ss->is_array()) {
    for (const auto& s : *ss) {
      if (!s.is_object()) continue;
      auto when = LocalDateTime::parse(json::getString(s, "fireTime"));
      // An entry without a readable fire time could never be judged due, so it is left out.
      if (!when) continue;
      Entry e;
      e.id = json::getInt(s, "id");
      e.channelId = json::getString(s, "channel");
      e.notification.title = json::getString(s, "title");
      e.notification.text = json::getString(s, "text");
      e.notification.smallIcon = json::getString(s, "smallIcon");
      e.notification.largeIcon = json::getString(s, "largeIcon");
      e.notification.fireTime = *when;
      e.notification.number = json::getInt(s, "number");
      if (const Json* r = json::member(s, "repeatSeconds"); r && r->is_number_integer() && r->get<int64_t>() > 0)
        e.notification.repeatIntervalSeconds = r->get<int64_t>();
      // Valid ids are positive, because 0 is what sendNotification() returns for a refusal.
      if (e.id <= 0) continue;
      // Keeps new ids clear of loaded ones even if the stored counter lags: with nextId 4 and an
      // entry of id 9, the counter becomes 10.
      nextId_ = std::max(nextId_, e.id + 1);
      scheduled_.push_back(std::move(e));
    }
  }
}

void DesktopNotificationService::save() const {
  nlohmann::ordered_json doc;
  doc["nextId"] = nextId_;
  doc["channels"] = nlohmann::ordered_json::array();
  for (const auto& c : channels_) doc["channels"].push_back(channelToJson(c));
  doc["scheduled"] = nlohmann::ordered_json::array();
  for (const auto& e : scheduled_) {
    nlohmann::ordered_json s;
    s["id"] = e.id;
    s["channel"] = e.channelId;
    s["title"] = e.notification.title;
    s["text"] = e.notification.text;
    s["smallIcon"] = e.notification.smallIcon;
    s["largeIcon"] = e.notification.largeIcon;
    s["fireTime"] = timeText(e.notification.fireTime);
    if (e.notification.repeatIntervalSeconds) s["repeatSeconds"] = *e.notification.repeatIntervalSeconds;
    s["number"] = e.notification.number;
    doc["scheduled"].push_back(std::move(s));
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // The text goes to a temporary file beside the real one and is then renamed over it, so a write
  // that is seen to fail returns early and leaves the previous schedule in place.
  fs::path tmp = schedulePath() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    // The `replace` handler swaps invalid UTF-8 in titles or texts for a replacement character;
    // the default handler would throw. The enclosing block closes the stream before the rename.
    out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    if (!out) {
      log::warn("notifications: cannot write the schedule to ", tmp.string());
      return;
    }
  }
  fs::rename(tmp, schedulePath(), ec);
  if (ec) log::warn("notifications: cannot store the schedule: ", ec.message());
}

// Registering a known id overwrites that channel where it stands, so the order of channels_ does
// not change.
void DesktopNotificationService::registerChannel(const NotificationChannel& channel) {
  auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
  if (it != channels_.end())
    *it = channel;
  else
    channels_.push_back(channel);
  save();
}

int DesktopNotificationService::sendNotification(const LocalNotification& notification, std::string_view channelId) {
  if (std::none_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channelId; })) {
    log::warn("notifications: no channel \"", channelId, "\" is registered; notification dropped");
    return 0;
  }
  Entry e{nextId_++, std::string(channelId), notification};
  // update() divides by the interval, so zero or a negative value turns the notification into a
  // one-time one. load() applies the same rule.
  if (e.notification.repeatIntervalSeconds && *e.notification.repeatIntervalSeconds <= 0)
    e.notification.repeatIntervalSeconds.reset();
  scheduled_.push_back(std::move(e));
  save();
  // `e` has been moved from, so the id is read from the stored entry.
  return scheduled_.back().id;
}

void DesktopNotificationService::cancelDisplayedNotification(int id) {
  if (presenter_) presenter_->close(id);
  // Removes every occurrence, since a repeating notification adds its id again each time it is
  // shown.
  std::erase(displayed_, id);
}

// Clears only what is still waiting; notifications already on the desktop stay there.
void DesktopNotificationService::cancelAllNotifications() {
  scheduled_.clear();
  save();
}

void DesktopNotificationService::update() {
  if (focused_ || scheduled_.empty()) return;
  LocalDateTime now = Clock::now();
  bool changed = false;
  // The index advances only when the entry stays. After an erase the next entry has moved into
  // slot i, and `e` no longer refers to the one just handled.
  for (size_t i = 0; i < scheduled_.size();) {
    Entry& e = scheduled_[i];
    if (e.notification.fireTime > now) {
      ++i;
      continue;
    }
    // The result decides only whether the id is noted as displayed. With no presenter, or one that
    // fails, the entry is still used up or moved on, so it is not retried every frame.
    if (presenter_ && presenter_->show(e.id, e.notification)) displayed_.push_back(e.id);
    changed = true;
    if (e.notification.repeatIntervalSeconds) {
      double step = static_cast<double>(*e.notification.repeatIntervalSeconds);
      double late = now.toSeconds() - e.notification.fireTime.toSeconds();
      // Counts the steps to the first time after now. Due at second 100 with a step of 60 and now
      // at 250, late is 150, so floor(2.5) + 1 = 3 steps lead to 280. An entry due exactly now
      // moves on by one step.
      double steps = std::floor(late / step) + 1;
      e.notification.fireTime = e.notification.fireTime.addSeconds(steps * step);
      ++i;
    } else {
      scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (changed) save();
}

void DesktopNotificationService::attachTo(Engine& engine) {
  // Leaves the earlier engine first, so attaching twice does not run update() twice a frame.
  if (engine_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(systemId_);
  engine_ = &engine;
  systemId_ = engine.addSystem(FramePhase::Input, "notifications", [this] { update(); });
}

}  // namespace rb
