#pragma once
// The save store: one small file per key in the "saves" folder of the persistent data folder,
// each holding one SaveValue in the MS-NRBF encoding (see NrbfCodec.h).
//
// A save never destroys the previous file before the new one is whole: the new bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is renamed over
// the old one. A file found damaged is kept beside its replacement with the suffix ".corrupt".
#include <optional>
#include <string>
#include <string_view>

#include "save/SaveValue.h"

namespace game {

class SerializationManager {
  public:
    /// What reading a key's file found.
    enum class FileState { Missing, Unreadable, Undecodable, Decoded };

    /// A key's file as read from disk, with the reason when it cannot be used.
    struct StoredFile {
        FileState state = FileState::Missing;
        std::string path;
        std::optional<SaveValue> value;  ///< set when Decoded
        std::string problem;             ///< set when Unreadable or Undecodable
    };

    /// Suffix of the copy kept of a damaged file when a save replaces it.
    static constexpr std::string_view kDamagedSuffix = ".corrupt";

    /// Writes `data` under the key `savename`, replacing its file crash-safely, creating the folder
    /// when needed. False, with an error line naming the path, when the folder or the file cannot
    /// be created or written; the previous file then stays as it was.
    static bool Save(const std::string& savename, const SaveValue& data);

    /// The value stored under the key `p`; none when there is no file (silently, nothing created)
    /// or when it cannot be read or decoded (logged "Can't load file on path" + the path).
    static std::optional<SaveValue> Load(const std::string& p);

    /// Reads the file of `key` without logging or remembering anything (the save inspector).
    static StoredFile inspect(const std::string& key);

    /// For a record that cannot use the value loaded for `key` (a wrong shape): logs the same line
    /// as an undecodable file, and the next Save of `key` keeps the old file as a ".corrupt" copy.
    static void rejectLoaded(const std::string& key);

    /// The file of `key`: persistent data folder + "/saves/" + "quorvane_game_" + key + ".save".
    static std::string pathFor(std::string_view key);
    /// The folder Save creates: persistent data folder + "/saves".
    static std::string folder();

  private:
    static const std::string save_prefix;
};

}  // namespace game
