/*
 * Schedules reminders when the game loses focus and withdraws them when it returns. On loss, the
 * NotificationSender component calls RegisterContent, which fills a static list and passes it
 * through ReSendNotification to the platform service; on gain, Show empties both. The list, the
 * running number and the initialized flag are static, so they are shared by the component and
 * direct callers. Init must come first, since registering and sending do nothing before it.
 */
#include "notifications/AndroidNotificationSender.h"

#include "notifications/NotificationPorts.h"
#include "platform/core/Log.h"
#include "platform/input/AppLifecycle.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/sdk/SdkPorts.h"
#include "platform/store/SettingsStore.h"

namespace rb {

void AndroidNotificationSender::Init() {
  if (_isInitialized) return;
  _notificationInfos.clear();
  if (Engine::exists()) {
    // Without an engine or entry scene no component is made, yet the flag is still set: direct
    // calls then work, but nothing here reacts to focus changes.
    if (Scene* entry = Engine::current().scenes().entryScene()) {
      Node* node = entry->createNode("NotificationBehaviour");
      node->addComponent<NotificationSender>();
    }
  }
  _isInitialized = true;
}

void AndroidNotificationSender::Reset() {
  _isInitialized = false;
  _notificationInfos.clear();
  _notificationId = 1;
}

// A setting that was never stored reads as 0, so reminders are on by default.
bool AndroidNotificationSender::RemindersOff() { return NotificationPorts::store->getInt("SetPost_", 0) == 1; }

bool AndroidNotificationSender::dateTime(int hour) {
  LocalDateTime now = Clock::now();
  LocalDateTime slot = now.midnight();
  slot.hour = hour;
  return wholeSecondsBetween(slot, now) <= 0;
}

// Appends to the list without clearing it, so it relies on Show having emptied it since the last
// call; otherwise the earlier entries would be sent again.
void AndroidNotificationSender::RegisterContent() {
  if (RemindersOff()) return;
  const std::optional<int64_t> repeat = kOneDay;
  struct Slot {
    const std::string* text;
    int hour;
    const char* largeIcon;
  };
  const Slot slots[] = {
      {&pushContentOne, 10, "icon_0"}, {&pushContentTwo, 14, "icon_1"}, {&pushContentThree, 19, "icon_2"}};
  // A slot still ahead starts today, a passed one tomorrow. At 12:00 the 10:00 slot gets day 1,
  // while 14:00 and 19:00 get day 0.
  for (const Slot& s : slots)
    RegisterNotification("Daily surprise", *s.text, dateTime(s.hour) ? 0 : 1, s.hour, 0, 0, repeat, "icon_3",
                         s.largeIcon);
  ReSendNotification();
}

void AndroidNotificationSender::RegisterNotification(const std::string& title, const std::string& text, int day,
                                                     int hour, int minute, int second, std::optional<int64_t> repeat,
                                                     const std::string& smallIconId, const std::string& largeIconId) {
  if (!_isInitialized) return;
  // The order here follows the fields of NotificationInfo, where repeat comes last, unlike in the
  // parameter list.
  _notificationInfos.push_back({title, text, day, hour, minute, second, smallIconId, largeIconId, repeat});
}

void AndroidNotificationSender::ReSendNotification() {
  if (!_isInitialized || _notificationInfos.empty()) return;
  // The channel is registered before the sends that name it, and the numbering restarts, so three
  // entries get numbers 1, 2 and 3.
  ResetNotificationChannel();
  for (const NotificationInfo& info : _notificationInfos) SendNotification(info);
}

void AndroidNotificationSender::ResetNotificationChannel() {
  _notificationId = 1;
  NotificationService* service = SdkPorts::notifications.get();
  if (!service) return;
  NotificationChannel c;
  c.id = kChannelId;
  c.name = "Default Channel";
  c.description = "Generic notifications";
  c.importance = NotificationImportance::High;
  c.canShowBadge = true;
  c.enableLights = true;
  c.enableVibration = false;
  c.canBypassDnd = false;
  c.lockScreenVisibility = NotificationVisibility::Public;
  service->registerChannel(c);
}

void AndroidNotificationSender::SendNotification(const NotificationInfo& info) {
  LocalNotification n;
  n.title = info.title;
  n.text = info.text;
  n.smallIcon = info.smallIcon;
  n.fireTime = NotificationSender::GetNotificationTime(info);
  n.largeIcon = info.largeIcon;
  n.repeatIntervalSeconds = info.repeat;
  n.number = _notificationId++;
  if (NotificationService* service = SdkPorts::notifications.get()) service->sendNotification(n, kChannelId);
}

// Despite the name, this displays nothing: it removes the notification that opened the game, if
// there was one, then drops the pending list and cancels the rest. The list is cleared even when
// no service is plugged in.
void AndroidNotificationSender::Show() {
  NotificationService* service = SdkPorts::notifications.get();
  if (service) {
    if (auto opened = service->getLastNotificationIntent()) service->cancelDisplayedNotification(*opened);
  }
  _notificationInfos.clear();
  if (service) service->cancelAllNotifications();
}

void NotificationSender::awake() {
  takeInstance();
  focusListener_ = AppLifecycle::onFocusChanged().add([this](bool hasFocus) { OnApplicationFocus(hasFocus); });
}

void NotificationSender::onDestroy() {
  // The listener captured this, so it must be disconnected before the component goes away.
  focusListener_.disconnect();
  releaseInstance();
}

void NotificationSender::OnApplicationFocus(bool hasFocus) {
  if (hasFocus)
    Show();
  else
    RegisterContent();
}

// Counts from today's midnight, so the current time of day has no effect: day 1 with hour 10 is
// tomorrow at 10:00:00.
LocalDateTime NotificationSender::GetNotificationTime(const NotificationInfo& info) {
  LocalDateTime t = Clock::now().midnight();
  t.hour = info.hour;
  t.minute = info.minute;
  t.second = info.second;
  return t.addDays(info.day);
}

}  // namespace rb
