#pragma once
// Facts about the running application: its persistent data folder, its version and whether it may quit.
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
};

}  // namespace platform
