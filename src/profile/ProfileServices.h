// What the profile tells the services above it. The analytics front, the attribution service,
// the ad service and the running level implement these; boot installs them. An empty slot
// skips the call, so the profile works alone (tests, tools).
#pragma once

#include <string>
#include <string_view>

namespace rb {

// Analytics calls the profile makes itself, under the analytics front's own names.
class ProfileAnalytics {
 public:
  virtual ~ProfileAnalytics() = default;
  virtual void UserAdd_Coins(int num) = 0;
  virtual void UserAdd_Diamonds(int num) = 0;
  virtual void UserAdd_Stars(int num) = 0;
  virtual void Unclock_Suc(const std::string& name, const std::string& cType, int scene, bool isNew) = 0;
  virtual void Track_Ads_Banner(const std::string& adsType, const std::string& levelname, bool isNew) = 0;
  virtual void Track_Skin_Get(const std::string& role, const std::string& page) = 0;
  virtual void Track_Skin_Use(const std::string& role, const std::string& page, const std::string& cType) = 0;
  virtual void Track_Skin_End() = 0;
};

// Milestone events of the install-attribution service (no parameters).
class ProfileAttribution {
 public:
  virtual ~ProfileAttribution() = default;
  virtual void SendEvent(const std::string& eventName) = 0;
};

// The banner advert of the ad service.
class ProfileBanner {
 public:
  virtual ~ProfileBanner() = default;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

// The open level, told when a profile operation changed the selected role.
class ProfileRoleListener {
 public:
  virtual ~ProfileRoleListener() = default;
  virtual void RefreshRole() = 0;
};

// The new-player flag of the boot sequence (true on the calendar day of the first launch).
class ProfileNewUserFlag {
 public:
  virtual ~ProfileNewUserFlag() = default;
  virtual bool isDayNew() const = 0;
};

// The slots; not owned. Each may be null.
struct ProfileServices {
  static inline ProfileAnalytics* analytics = nullptr;
  static inline ProfileAttribution* attribution = nullptr;
  static inline ProfileBanner* banner = nullptr;
  static inline ProfileRoleListener* roleListener = nullptr;
  static inline const ProfileNewUserFlag* newUser = nullptr;

  static bool isDayNew() { return newUser && newUser->isDayNew(); }
  static void reset() {
    analytics = nullptr;
    attribution = nullptr;
    banner = nullptr;
    roleListener = nullptr;
    newUser = nullptr;
  }
};

}  // namespace rb
