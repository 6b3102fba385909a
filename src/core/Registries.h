#pragma once

#include <string>

namespace frettle {

// Names in the models registry.
namespace ModelList {
inline const std::string WORRY_LIST = "WORRY_LIST";
inline const std::string ARCHIVED_WORRIES = "ARCHIVED_WORRIES";
inline const std::string FRETTLE = "FRETTLE";
inline const std::string SETTINGS = "SETTINGS";
inline const std::string NOTIFICATIONS = "NOTIFICATIONS";
}  // namespace ModelList

// Names in the controllers registry.
namespace ControllerList {
inline const std::string ROOT_NAV = "ROOT_NAV";
inline const std::string APP = "APP";
inline const std::string PAPER_ANIM = "PAPER_ANIM";
inline const std::string APP_LOCK = "APP_LOCK";
inline const std::string FLURRY = "FLURRY";
inline const std::string PHONE_CALL = "PHONE_CALL";
inline const std::string SOUND = "SOUND";
inline const std::string FACEBOOK = "FACEBOOK";
inline const std::string GOOGLE_ANALYTICS = "GOOGLE_ANALYTICS";
inline const std::string STORED_DATA = "STORED_DATA";
}  // namespace ControllerList

// Names in the views registry.
namespace ViewList {
inline const std::string MENU = "MENU";
inline const std::string MY_WORRIES = "MY_WORRIES";
}  // namespace ViewList

}  // namespace frettle
