#pragma once
// Facts about the running application: its persistent data folder and its version.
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
};

}  // namespace platform
