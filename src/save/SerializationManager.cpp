#include "save/SerializationManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "save/NrbfCodec.h"

namespace game {

const std::string SerializationManager::save_prefix = "quorvane_game_";

namespace {

constexpr std::string_view kLoadError = "Can't load file on path";
constexpr std::string_view kSaveError = "Can't save file on path";

// Keys whose file was found damaged since it was last read or written whole: the next save keeps
// that file as a ".corrupt" copy instead of dropping it.
std::set<std::string>& damagedKeys() {
    static std::set<std::string> keys;
    return keys;
}
const bool registered = (platform::StaticState::addReset([] { damagedKeys().clear(); }), true);

std::string systemError(std::string_view step) {
    return std::string(step) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// Writes `bytes` to `path` and flushes them to disk; on failure the file is removed and the
/// reason returned.
std::optional<std::string> writeDurably(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return systemError("create");
    std::optional<std::string> problem;
    if (!writeAll(fd, bytes))
        problem = systemError("write");
    else if (::fsync(fd) != 0)
        problem = systemError("flush");
    if (::close(fd) != 0 && !problem) problem = systemError("close");
    if (problem) ::unlink(path.c_str());
    return problem;
}

/// Flushes the folder itself, so that a rename inside it survives a power loss.
std::optional<std::string> syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return systemError("open folder");
    std::optional<std::string> problem;
    if (::fsync(fd) != 0) problem = systemError("flush folder");
    ::close(fd);
    return problem;
}

std::optional<std::string> ensureFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "create folder: " + error.message();
    if (!std::filesystem::is_directory(folder, error)) return "create folder: not a folder";
    return std::nullopt;
}

/// Moves a damaged file aside under its ".corrupt" name; a file that is gone already is fine.
std::optional<std::string> keepDamagedFile(const std::string& path) {
    const std::string kept = path + std::string(SerializationManager::kDamagedSuffix);
    if (::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) return systemError("keep damaged file");
    return std::nullopt;
}

/// Writes the new file beside the old one, then swaps it in. Any failure leaves the old file.
std::optional<std::string> replaceFile(const std::string& key, const std::string& folder,
                                       const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (auto problem = ensureFolder(folder)) return problem;
    const std::string temporary = path + ".tmp";
    if (auto problem = writeDurably(temporary, bytes)) return problem;
    if (damagedKeys().contains(key)) {
        if (auto problem = keepDamagedFile(path)) {
            ::unlink(temporary.c_str());
            return problem;
        }
        damagedKeys().erase(key);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto problem = systemError("replace");
        ::unlink(temporary.c_str());
        return problem;
    }
    return syncFolder(folder);
}

/// Reads a whole file; the buffer grows only as far as the bytes that are really there.
bool readAll(int fd, std::vector<std::uint8_t>& out) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), chunk, chunk + n);
    }
}

}  // namespace

std::string SerializationManager::folder() {
    return platform::AppInfo::persistentDataPath() + "/saves";
}

std::string SerializationManager::pathFor(std::string_view key) {
    return folder() + "/" + save_prefix + std::string(key) + ".save";
}

bool SerializationManager::Save(const std::string& savename, const SaveValue& data) {
    const std::string path = pathFor(savename);
    if (auto problem = replaceFile(savename, folder(), path, encodeNrbf(data))) {
        platform::Log::error(std::string(kSaveError) + path + " (" + *problem + ")");
        return false;
    }
    return true;
}

SerializationManager::StoredFile SerializationManager::inspect(const std::string& key) {
    StoredFile file;
    file.path = pathFor(key);
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        file.state = missing ? FileState::Missing : FileState::Unreadable;
        if (!missing) file.problem = systemError("open");
        return file;
    }
    std::vector<std::uint8_t> bytes;
    const bool read = readAll(fd, bytes);
    if (!read) file.problem = systemError("read");
    const bool closed = ::close(fd) == 0;
    if (read && !closed) file.problem = systemError("close");
    if (!read || !closed) {
        file.state = FileState::Unreadable;
        return file;
    }
    file.value = decodeNrbf(bytes, &file.problem);
    file.state = file.value ? FileState::Decoded : FileState::Undecodable;
    return file;
}

std::optional<SaveValue> SerializationManager::Load(const std::string& p) {
    StoredFile file = inspect(p);
    switch (file.state) {
        case FileState::Missing:
            damagedKeys().erase(p);
            return std::nullopt;
        case FileState::Decoded:
            damagedKeys().erase(p);
            return std::move(file.value);
        case FileState::Unreadable:
        case FileState::Undecodable:
            break;
    }
    rejectLoaded(p);
    return std::nullopt;
}

void SerializationManager::rejectLoaded(const std::string& key) {
    platform::Log::error(std::string(kLoadError) + pathFor(key));
    damagedKeys().insert(key);
}

}  // namespace game
