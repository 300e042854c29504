// The three daily reminders. Each time the game loses focus the 10:00, 14:00 and 19:00
// notifications are built and handed to the local-notification service, repeating daily; as
// soon as it regains focus all of them are cancelled, so they only ever fire while the game is
// not in front. The settings screen's third switch ("SetPost_" = 1) turns the reminders off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Instance.h"
#include "platform/core/Signal.h"
#include "platform/scene/Component.h"

namespace rb {

struct NotificationInfo {
  std::string title;
  std::string text;
  int day = 0;  // days to add to today
  int hour = 0, minute = 0, second = 0;
  std::string smallIcon;
  std::string largeIcon;
  std::optional<int64_t> repeat;  // seconds
};

class AndroidNotificationSender {
 public:
  static constexpr const char* kChannelId = "channel_id";
  static constexpr int64_t kOneDay = 86400;

  static inline bool _isInitialized = false;
  static inline std::vector<NotificationInfo> _notificationInfos;
  static inline int _notificationId = 1;
  static inline const std::string pushContentOne = "Let your fingers dance with the music\U0001F31F\U0001F31F";
  static inline const std::string pushContentTwo = "\U0001F4A5Let's feel the joy of rhythm $ beat together!\U0001F4A5";
  static inline const std::string pushContentThree = "\U0001F525Relax and have an audio-visual feast\U0001F525";

  // Once at boot. Creates the "NotificationBehaviour" object in the entry scene (which lives for
  // the whole run) when an engine with an entry scene exists.
  static void Init();
  static void RegisterContent();
  static void RegisterNotification(const std::string& title, const std::string& text, int day, int hour, int minute,
                                   int second, std::optional<int64_t> repeat, const std::string& smallIconId,
                                   const std::string& largeIconId);
  static void ReSendNotification();
  static void ResetNotificationChannel();
  static void SendNotification(const NotificationInfo& info);
  static void Show();
  // True while today's hour:00:00 has not yet passed by a whole second.
  static bool dateTime(int hour);

  // "SetPost_" = 1 in NotificationPorts::store: the player turned the reminders off.
  static bool RemindersOff();
  // Back to the state before Init (tests).
  static void Reset();

 protected:
  AndroidNotificationSender() = default;
  ~AndroidNotificationSender() = default;
};

// The focus-watching component on the persistent "NotificationBehaviour" object: it follows
// AppLifecycle's focus reports while it is awake.
class NotificationSender final : public Behaviour,
                                 public AndroidNotificationSender,
                                 public InstanceSlot<NotificationSender> {
 public:
  void OnApplicationFocus(bool hasFocus);
  // Today's date at the info's clock time, plus its days.
  static LocalDateTime GetNotificationTime(const NotificationInfo& info);

  void awake() override;
  void onDestroy() override;

 private:
  Connection focusListener_;
};

}  // namespace rb
