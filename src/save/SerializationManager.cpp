#include "save/SerializationManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/AppInfo.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/core/Threads.h"
#include "save/NrbfCodec.h"

namespace game {

const std::string SerializationManager::save_prefix = "quorvane_game_";

namespace {

constexpr std::string_view kLoadError = "Can't load file on path";
constexpr std::string_view kSaveError = "Can't save file on path";

/// What the store remembers about keys between reads and writes; shared with the writer thread.
struct KeyMemory {
    std::mutex mutex;
    /// Keys whose file was found damaged since it was last read or written whole: the next save
    /// keeps that file as a ".corrupt" copy instead of dropping it.
    std::set<std::string> damaged;
    /// Files that could not be read this run: never replaced, so that nothing good is lost.
    std::set<std::string> leftAlone;
    /// Save folders whose stale temporary files have been cleared this run.
    std::set<std::string> tidied;
    std::function<void()> afterWrite;
};

KeyMemory& memory() {
    static KeyMemory keys;
    return keys;
}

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

/// A temporary name beside `path` that no other writer uses: this process's id and a count.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> count{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(count++) + ".tmp";
}

/// Writes `bytes` to a new temporary file beside `path` and flushes them to disk. The file is
/// created exclusively, so a link or a file left at that name is never written through.
std::optional<std::string> writeTemporary(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                          std::string& temporary) {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return systemError("create");
    }
    if (fd < 0) return systemError("create");
    std::optional<std::string> problem;
    if (!writeAll(fd, bytes))
        problem = systemError("write");
    else if (::fsync(fd) != 0)
        problem = systemError("flush");
    if (::close(fd) != 0 && !problem) problem = systemError("close");
    if (problem) ::unlink(temporary.c_str());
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

/// Removes temporary files that a writer which is no longer running left behind (a crash or a
/// kill mid-save), and those of the old single ".tmp" name. Links are removed, never followed.
void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with("quorvane_game_") || !name.ends_with(".tmp")) continue;
        const std::string_view stem = name.substr(0, name.size() - 4);
        const std::size_t dot = stem.rfind('.');
        const std::string_view tag =
            dot == std::string_view::npos ? std::string_view{} : stem.substr(dot + 1);
        bool stale = tag == "save";  // "<key>.save.tmp", the old name
        if (const std::size_t dash = tag.find('-'); !stale && dash != std::string_view::npos) {
            const long pid = std::strtol(std::string(tag.substr(0, dash)).c_str(), nullptr, 10);
            stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (stale) ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
}

/// Moves a damaged file aside as the newest ".corrupt" copy, shifting the older copies along and
/// dropping the oldest; a file that is gone already is fine.
std::optional<std::string> keepDamagedFile(const std::string& path) {
    const std::string kept = path + std::string(SerializationManager::kDamagedSuffix);
    auto copy = [&kept](int age) { return age == 0 ? kept : kept + "." + std::to_string(age); };
    for (int age = SerializationManager::kDamagedCopiesKept - 1; age > 0; --age)
        if (::rename(copy(age - 1).c_str(), copy(age).c_str()) != 0 && errno != ENOENT)
            return systemError("keep damaged file");
    if (::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) return systemError("keep damaged file");
    return std::nullopt;
}

/// Writes the new file beside the old one, then swaps it in. Any failure leaves the old file.
std::optional<std::string> replaceFile(const std::string& key, const std::string& folder,
                                       const std::string& path, const std::vector<std::uint8_t>& bytes) {
    KeyMemory& keys = memory();
    {
        std::lock_guard lock(keys.mutex);
        if (keys.leftAlone.contains(path))
            return "its file could not be read, so it is left as it is for this run";
    }
    if (auto problem = ensureFolder(folder)) return problem;
    {
        std::lock_guard lock(keys.mutex);
        if (keys.tidied.insert(folder).second) removeStaleTemporaries(folder);
    }
    std::string temporary;
    if (auto problem = writeTemporary(path, bytes, temporary)) return problem;
    {
        std::lock_guard lock(keys.mutex);
        if (keys.damaged.contains(key)) {
            if (auto problem = keepDamagedFile(path)) {
                ::unlink(temporary.c_str());
                return problem;
            }
            keys.damaged.erase(key);
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto problem = systemError("replace");
        ::unlink(temporary.c_str());
        return problem;
    }
    return syncFolder(folder);
}

/// Writes one file now, logging a failure; true when it is on disk.
bool writeNow(const std::string& key, const std::string& folder, const std::string& path,
              const std::vector<std::uint8_t>& bytes) {
    if (auto problem = replaceFile(key, folder, path, bytes)) {
        platform::Log::error(std::string(kSaveError) + path + " (" + *problem + ")");
        return false;
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(memory().mutex);
        hook = memory().afterWrite;
    }
    if (hook) hook();
    return true;
}

/// The writer thread: the latest bytes of each file, written in the order the files were first
/// handed over since they were last written.
class Writer {
  public:
    ~Writer() { stop(); }

    bool running() const { return thread_.joinable(); }

    /// False where there are no threads (the browser build without them): saves stay immediate.
    bool start() {
        if (running()) return true;
        if (!platform::kHasThreads) return false;
        stopping_ = false;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            platform::Log::warning(std::string("Saves are written at once: no writer thread (") + e.what() +
                                   ")");
            return false;
        }
        return true;
    }

    /// Writes what is pending, then ends the thread.
    void stop() {
        if (!running()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void hand(const std::string& key, const std::string& folder, const std::string& path,
              std::vector<std::uint8_t> bytes) {
        {
            std::lock_guard lock(mutex_);
            auto [job, added] = pending_.try_emplace(path);
            if (added) order_.push_back(path);
            job->second = Job{key, folder, std::move(bytes)};
        }
        wake_.notify_one();
    }

    void flush() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return order_.empty() && !busy_; });
    }

    /// The bytes waiting to be written to `path`, if any.
    std::optional<std::vector<std::uint8_t>> pending(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (auto it = pending_.find(path); it != pending_.end()) return it->second.bytes;
        if (path == writingPath_) return writingBytes_;
        return std::nullopt;
    }

  private:
    struct Job {
        std::string key;
        std::string folder;
        std::vector<std::uint8_t> bytes;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !order_.empty(); });
            if (order_.empty()) return;  // stopping, and all written
            writingPath_ = std::move(order_.front());
            order_.pop_front();
            auto node = pending_.extract(writingPath_);
            Job job = std::move(node.mapped());
            writingBytes_ = job.bytes;
            busy_ = true;
            lock.unlock();
            writeNow(job.key, job.folder, writingPath_, job.bytes);
            lock.lock();
            busy_ = false;
            writingPath_.clear();
            if (order_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> order_;
    std::unordered_map<std::string, Job> pending_;
    std::string writingPath_;
    std::vector<std::uint8_t> writingBytes_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Writer& writer() {
    // The key memory is made first, so that it outlives a writer still writing at exit.
    memory();
    static Writer instance;
    return instance;
}

// A test starts with every save written at once, and nothing remembered of the last test.
const bool registered = (platform::StaticState::addReset([] {
                             writer().stop();
                             std::lock_guard lock(memory().mutex);
                             memory().damaged.clear();
                             memory().leftAlone.clear();
                             memory().tidied.clear();
                             memory().afterWrite = nullptr;
                         }),
                         true);

/// Reads a regular file of at most `limit` bytes; false when it is longer or a read fails.
bool readAtMost(int fd, std::size_t limit, std::vector<std::uint8_t>& out, bool& tooLong) {
    std::uint8_t chunk[1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            tooLong = true;
            return true;
        }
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
    if (writer().running()) {
        {
            std::lock_guard lock(memory().mutex);
            if (memory().leftAlone.contains(path)) {
                platform::Log::error(std::string(kSaveError) + path +
                                     " (its file could not be read, so it is left as it is for this run)");
                return false;
            }
        }
        writer().hand(savename, folder(), path, encodeNrbf(data));
        return true;
    }
    return writeNow(savename, folder(), path, encodeNrbf(data));
}

SerializationManager::StoredFile SerializationManager::inspect(const std::string& key) {
    StoredFile file;
    file.path = pathFor(key);
    // Never through a link, and never waiting on a pipe or a device.
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        file.state = missing ? FileState::Missing : FileState::Unreadable;
        if (errno == ELOOP)
            file.problem = "open: it is a link, which the game does not follow";
        else if (!missing)
            file.problem = systemError("open");
        return file;
    }
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    bool tooLong = false;
    if (::fstat(fd, &info) != 0) {
        file.state = FileState::Unreadable;
        file.problem = systemError("stat");
    } else if (!S_ISREG(info.st_mode)) {
        file.state = FileState::Undecodable;
        file.problem = "not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > kMaxFileBytes) {
        tooLong = true;
    } else if (!readAtMost(fd, kMaxFileBytes, bytes, tooLong)) {
        file.state = FileState::Unreadable;
        file.problem = systemError("read");
    }
    if (tooLong) {
        file.state = FileState::Undecodable;
        file.problem = "larger than any save (more than " + std::to_string(kMaxFileBytes) + " bytes)";
    }
    ::close(fd);
    if (!file.problem.empty()) return file;
    file.value = decodeNrbf(bytes, &file.problem);
    file.state = file.value ? FileState::Decoded : FileState::Undecodable;
    return file;
}

std::optional<SaveValue> SerializationManager::Load(const std::string& p) {
    if (auto waiting = writer().pending(pathFor(p))) return decodeNrbf(*waiting);
    StoredFile file = inspect(p);
    KeyMemory& keys = memory();
    switch (file.state) {
        case FileState::Missing:
        case FileState::Decoded: {
            std::lock_guard lock(keys.mutex);
            keys.damaged.erase(p);
            keys.leftAlone.erase(file.path);
            return std::move(file.value);
        }
        case FileState::Unreadable: {
            platform::Log::error(std::string(kLoadError) + file.path + " (" + file.problem +
                                 "; it is left as it is and the game runs on the default)");
            std::lock_guard lock(keys.mutex);
            keys.leftAlone.insert(file.path);
            return std::nullopt;
        }
        case FileState::Undecodable:
            break;
    }
    rejectLoaded(p);
    return std::nullopt;
}

void SerializationManager::rejectLoaded(const std::string& key) {
    platform::Log::error(std::string(kLoadError) + pathFor(key));
    std::lock_guard lock(memory().mutex);
    memory().damaged.insert(key);
    memory().leftAlone.erase(pathFor(key));
}

void SerializationManager::setWriteMode(WriteMode mode) {
    if (mode == WriteMode::Background)
        writer().start();
    else
        writer().stop();
}

SerializationManager::WriteMode SerializationManager::writeMode() {
    return writer().running() ? WriteMode::Background : WriteMode::Immediate;
}

void SerializationManager::flush() {
    if (writer().running()) writer().flush();
}

void SerializationManager::setAfterWrite(std::function<void()> hook) {
    std::lock_guard lock(memory().mutex);
    memory().afterWrite = std::move(hook);
}

}  // namespace game
