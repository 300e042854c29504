// Local notifications on the desktop. The schedule (channels, pending notifications, the next
// id) is kept in <state folder>/notifications.json and rewritten on every change, so what was
// scheduled before the program quit is still there at the next start. Nothing can fire while
// the program is not running; while it runs without focus, update() shows each notification
// that has come due through a presenter (libnotify by default) and moves a repeating one on to
// its next time, skipping the ones missed in between. The focus follows AppLifecycle's reports;
// update() must run every frame (attachTo does that).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/sdk/NotificationService.h"

namespace rb {

class Engine;

// Puts one notification on the desktop. show() returns false when it could not.
class NotificationPresenter {
 public:
  virtual ~NotificationPresenter() = default;
  virtual bool show(int id, const LocalNotification& notification) = 0;
  virtual void close(int id) = 0;
};

// Desktop notifications over libnotify. When no notification daemon answers, the first failure
// is logged and later notifications are dropped quietly. `iconFolder` holds <icon>.png files
// for the notifications' large icons; empty means no icon.
std::unique_ptr<NotificationPresenter> makeLibnotifyPresenter(std::string appName, std::string iconFolder = {});

class DesktopNotificationService final : public NotificationService {
 public:
  struct Entry {
    int id = 0;
    std::string channelId;
    LocalNotification notification;
  };

  DesktopNotificationService(std::string folder, std::unique_ptr<NotificationPresenter> presenter);
  ~DesktopNotificationService() override;

  void registerChannel(const NotificationChannel& channel) override;
  // Refused (0) for a channel that was never registered.
  int sendNotification(const LocalNotification& notification, std::string_view channelId) override;
  void cancelDisplayedNotification(int id) override;
  void cancelAllNotifications() override;
  std::optional<int> getLastNotificationIntent() const override { return openedFromNotification(); }

  void setFocused(bool focused) { focused_ = focused; }
  bool focused() const { return focused_; }
  // Shows what is due (only while unfocused). Cheap when nothing is due.
  void update();
  // Calls update() once per frame of `engine` until this service dies.
  void attachTo(Engine& engine);

  const std::vector<Entry>& scheduled() const { return scheduled_; }
  const std::vector<NotificationChannel>& channels() const { return channels_; }
  std::string schedulePath() const;

 private:
  void load();
  void save() const;

  std::string folder_;
  std::unique_ptr<NotificationPresenter> presenter_;
  std::vector<NotificationChannel> channels_;
  std::vector<Entry> scheduled_;
  std::vector<int> displayed_;
  int nextId_ = 1;
  bool focused_ = true;
  Engine* engine_ = nullptr;
  int systemId_ = 0;
  Connection focusListener_;
};

}  // namespace rb
