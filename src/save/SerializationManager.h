#pragma once
// The save store: one small file per key in the "saves" folder of the persistent data folder,
// each holding one SaveValue in the MS-NRBF encoding (see NrbfCodec.h).
//
// A save never destroys the previous file before the new one is whole: the new bytes go to a
// temporary file of a name no other writer uses, created afresh (never through a link), are
// flushed to disk, and the temporary file is renamed over the old one. A file that was read and
// failed to decode is damaged: the next save keeps it as a ".corrupt" copy (the last few are kept).
// A file that cannot be read at all is left alone: its record runs on its default for the run.
// The "saves" folder is never used through a link: a data folder whose "saves" is a link (to
// another player's saves, say) is neither read nor written, with a line in the log.
//
// A save that cannot reach its file (a full disk, a folder that cannot be written) is logged, and
// its value is what Load returns for the rest of the run, so that the game goes on from what it
// saved (an intro shown is not shown again) and can tell the player that progress is not kept.
//
// In the game the writes happen on a writer thread, so that a coin picked up costs the frame no
// disk time: a save only hands the value over. The thread writes the latest value of each key,
// keys in the order of their latest saves (a file saved after another never lands before it), and
// is flushed when a scene changes, when the app loses focus and at exit. While saves keep coming
// it looks for new values every 10 ms by itself, so that saves made one a frame never wake it;
// after a second without saves it sleeps until the next save wakes it. Without threads (the
// browser build, and tests that read files right after saving) every save writes at once.
#include <functional>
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

    /// How saves reach the disk.
    enum class WriteMode {
        Immediate,   ///< Save writes the file before it returns
        Background,  ///< Save hands the value to the writer thread and returns at once
    };

    /// Suffix of the newest copy kept of a damaged file; older ones add ".1", ".2".
    static constexpr std::string_view kDamagedSuffix = ".corrupt";
    /// Damaged copies kept per key, the newest first.
    static constexpr int kDamagedCopiesKept = 3;
    /// Largest file read, in bytes: no record comes near it (the largest is a few hundred bytes),
    /// so a larger file is damaged and is not read.
    static constexpr std::size_t kMaxFileBytes = 4096;

    /// Writes `data` under the key `savename`, replacing its file crash-safely, creating the folder
    /// when needed. False, with an error line naming the path, when the folder or the file cannot
    /// be created or written, when "saves" is a link, or when the key's file could not be read this
    /// run (it is left alone); the previous file then stays as it was, and Load returns `data`. In
    /// Background mode the write happens later: a failure is logged then, and Save returns true
    /// once the value is handed over.
    static bool Save(const std::string& savename, const SaveValue& data);

    /// Save for an integer saved many times a minute (the coin balance). In Background mode it
    /// only marks the value, without a lock, a heap call or waking the writer thread, which finds
    /// it within 10 ms; the order of the writes against other saves is kept all the same.
    static bool SaveOften(const std::string& savename, std::int32_t value);

    /// The value stored under the key `p`; none when there is no file (silently, nothing created)
    /// or when it cannot be read or decoded (logged "Can't load file on path" + the path, and why).
    /// A value saved but not yet written, or whose write failed, is returned as saved.
    static std::optional<SaveValue> Load(const std::string& p);

    /// Reads the file of `key` without logging or remembering anything (the save inspector).
    static StoredFile inspect(const std::string& key);

    /// For a record that cannot use the value loaded for `key` (a wrong shape): logs the same line
    /// as an undecodable file, and the next Save of `key` keeps the old file as a ".corrupt" copy.
    static void rejectLoaded(const std::string& key);

    /// True while some value saved this run has not reached its file (the newest write of its key
    /// failed, or was refused): progress is not being kept.
    static bool cannotSave();

    /// The bytes of the file at `path`, read as the store reads its own files: a regular file only,
    /// never through a link, never waiting on a pipe or a device, and at most kMaxFileBytes + 1
    /// bytes, so that a copy of a larger file is still too large to be a save. Empty when the file
    /// cannot be read so. For tools that copy a data folder's saves (a recorded run).
    static std::string readFileBytes(const std::string& path);
    /// Whether the data folder `dataFolder` holds nothing that writing saves into it could
    /// overwrite or write through: no file but the game's own marks (names beginning with "."),
    /// no link (a linked "saves" above all), no pipe. Folders, empty ones, are fine; a folder that
    /// does not exist is empty, one that cannot be listed is not.
    static bool isEmptyDataFolder(const std::string& dataFolder);

    /// Chooses how saves reach the disk (Immediate at start). Switching flushes what is pending.
    static void setWriteMode(WriteMode mode);
    static WriteMode writeMode();
    /// Returns once every value saved so far is on disk, or its failure logged.
    static void flush();
    /// Runs `hook` after each file written, on the thread that wrote it (the browser build syncs
    /// its file store to the browser's database there). Empty for none.
    static void setAfterWrite(std::function<void()> hook);

    /// The file of `key`: persistent data folder + "/saves/" + "quorvane_game_" + key + ".save".
    static std::string pathFor(std::string_view key);
    /// The folder Save creates: persistent data folder + "/saves".
    static std::string folder();

  private:
    static const std::string save_prefix;
};

}  // namespace game
