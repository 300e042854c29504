// The local-notification door: channels, scheduled notifications with a fire time in local
// clock time and an optional repeat interval, removal of a displayed one, cancelling all, and
// the notification that opened the program. Reached through SdkPorts::notifications; with
// none plugged the game schedules nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"

namespace rb {

enum class NotificationImportance { None = 0, Low = 2, Default = 3, High = 4 };
enum class NotificationVisibility { Secret = -1, Private = 0, Public = 1 };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::Default;
  bool canShowBadge = true;
  bool enableLights = false;
  bool enableVibration = false;
  bool canBypassDnd = false;
  NotificationVisibility lockScreenVisibility = NotificationVisibility::Public;
  std::vector<int64_t> vibrationPattern;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  LocalDateTime fireTime;
  std::optional<int64_t> repeatIntervalSeconds;
  int number = 0;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;

  virtual void registerChannel(const NotificationChannel& channel) = 0;
  // Returns the id of the scheduled notification (positive), or 0 when it was refused.
  virtual int sendNotification(const LocalNotification& notification, std::string_view channelId) = 0;
  virtual void cancelDisplayedNotification(int id) = 0;
  virtual void cancelAllNotifications() = 0;
  // The id of the notification whose tap opened the program, if it was opened that way.
  virtual std::optional<int> getLastNotificationIntent() const = 0;
};

// The program was started as if the player had tapped notification `id`
// (the --opened-from-notification switch). Every service reports it as the opening intent.
void setOpenedFromNotification(int id);
std::optional<int> openedFromNotification();
void clearOpenedFromNotification();

// The recording twin.
class RecordingNotificationService final : public NotificationService {
 public:
  struct Scheduled {
    int id;
    std::string channelId;
    LocalNotification notification;
  };

  void registerChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  int sendNotification(const LocalNotification& n, std::string_view channelId) override {
    scheduled.push_back({nextId, std::string(channelId), n});
    return nextId++;
  }
  void cancelDisplayedNotification(int id) override { removedDisplayed.push_back(id); }
  void cancelAllNotifications() override {
    scheduled.clear();
    ++cancelAllCalls;
  }
  std::optional<int> getLastNotificationIntent() const override { return intent; }

  std::vector<NotificationChannel> channels;
  std::vector<Scheduled> scheduled;
  std::vector<int> removedDisplayed;
  int cancelAllCalls = 0;
  std::optional<int> intent;
  int nextId = 1;
};

}  // namespace rb
