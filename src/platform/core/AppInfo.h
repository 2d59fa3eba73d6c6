#pragma once
// Facts about the running application: its persistent data folder, its version, whether it may quit,
// and a line the front end wants the player told.
#include <string>
#include <string_view>

namespace platform {

class AppInfo {
  public:
    /// The writable per-user folder for save files, without a trailing separator.
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string path);
    /// The version of this build, e.g. "0.1.0".
    static std::string_view version();
    /// True where the game may end itself (a desktop); phones and browsers leave that to the system.
    static bool canQuit();

    /// One short line the front end wants the player told (progress that will not be kept, say);
    /// the game shows it on its title screen. Empty for none; a later line replaces an earlier one.
    static void setNotice(std::string line);
    static const std::string& notice();
    /// Counts the lines set, so that a screen showing the notice sees a new one.
    static unsigned noticeCount();
};

}  // namespace platform
