#include "save/SerializationManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/AppInfo.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/core/Threads.h"
#include "save/NrbfCodec.h"

namespace game {

namespace {

constexpr std::string_view kPrefix = "quorvane_game_";
constexpr std::string_view kLoadError = "Can't load file on path";
constexpr std::string_view kSaveError = "Can't save file on path";
constexpr std::string_view kLinkedFile = "open: it is a link, which the game does not follow";
constexpr std::string_view kLinkedFolder = "the saves folder is a link, which the game does not follow";
constexpr std::string_view kLeftAlone = "its file could not be read, so it is left as it is for this run";

using Clock = std::chrono::steady_clock;
// While saves keep coming the writer looks for new values this often by itself, so that a save
// never has to wake it (waking a sleeping thread costs the frame tens of microseconds)...
constexpr auto kLookEvery = std::chrono::milliseconds(10);
// ...for this long after its last write; then it sleeps until the next save wakes it.
constexpr auto kLookFor = std::chrono::seconds(1);

/// What the store remembers about keys between reads and writes; shared with the writer thread.
struct KeyMemory {
    std::mutex mutex;
    /// Keys whose file was found damaged since it was last read or written whole: the next save
    /// keeps that file as a ".corrupt" copy instead of dropping it.
    std::set<std::string> damaged;
    /// Files that could not be read this run: never replaced, so that nothing good is lost.
    std::set<std::string> leftAlone;
    std::atomic<bool> anyLeftAlone{false};
    /// Save folders whose stale temporary files have been cleared this run.
    std::set<std::string> tidied;
    /// Values saved this run that did not reach their file, by path: the game runs on them.
    std::map<std::string, SaveValue> unwritten;
    std::atomic<bool> anyUnwritten{false};
    std::function<void()> afterWrite;
};

KeyMemory& memory() {
    static KeyMemory keys;
    return keys;
}

std::string systemError(std::string_view step) {
    return std::string(step) + ": " + std::strerror(errno);
}

std::string fileName(std::string_view key) {
    return std::string(kPrefix) + std::string(key) + ".save";
}

/// The saves folder, opened for the files inside it and never through a link: a data folder whose
/// "saves" links to another folder (another player's saves) is neither read nor written.
class SavesFolder {
  public:
    /// Opens `path`; with `create`, makes it (and the data folder above it) first when missing.
    SavesFolder(const std::string& path, bool create) {
        // A folder that is there opens at once: only a missing one is made.
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ >= 0) return;
        if (create) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
            if (error) {
                problem_ = "create folder: " + error.message();
                return;
            }
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                problem_ = systemError("create folder");
                return;
            }
        }
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ >= 0) return;
        const int openError = errno;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            problem_ = kLinkedFolder;
        } else if (openError == ENOENT || (openError == ENOTDIR && !create)) {
            missing_ = true;
        } else if (openError == ENOTDIR) {
            problem_ = "create folder: not a folder";
        } else {
            errno = openError;
            problem_ = systemError("open folder");
        }
    }
    ~SavesFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    SavesFolder(const SavesFolder&) = delete;
    SavesFolder& operator=(const SavesFolder&) = delete;

    int fd() const { return fd_; }
    /// Reading only: there is no such folder (so no saves).
    bool missing() const { return missing_; }
    /// Why the folder cannot be used; empty when it is open.
    const std::string& problem() const { return problem_; }

  private:
    int fd_ = -1;
    bool missing_ = false;
    std::string problem_;
};

/// What reading one file found.
struct BoundedRead {
    enum class Result { Read, Missing, Unreadable, NotRegular, TooLarge } result = Result::Read;
    std::vector<std::uint8_t> bytes;  ///< Read: the file; TooLarge: its first limit + 1 bytes
    std::string problem;
};

/// Reads `name` in the folder `dirfd` (or a whole path with AT_FDCWD): a regular file only, never
/// through a link, never opening a pipe or a device, at most `limit` + 1 bytes whatever its size.
BoundedRead readBounded(int dirfd, const char* name, std::size_t limit) {
    using Result = BoundedRead::Result;
    BoundedRead out;
    auto fail = [&out](Result result, std::string problem) {
        out.result = result;
        out.problem = std::move(problem);
        return std::move(out);
    };
    struct stat info {};
    if (::fstatat(dirfd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? fail(Result::Missing, "")
                                                   : fail(Result::Unreadable, systemError("open"));
    if (S_ISLNK(info.st_mode)) return fail(Result::Unreadable, std::string(kLinkedFile));
    if (!S_ISREG(info.st_mode)) return fail(Result::NotRegular, "not a regular file");
    const int fd = ::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return fail(Result::Unreadable, std::string(kLinkedFile));
        if (errno == ENOENT) return fail(Result::Missing, "");
        return fail(Result::Unreadable, systemError("open"));
    }
    // The name may have been swapped for something else since it was looked at.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(Result::NotRegular, "not a regular file");
    }
    std::uint8_t chunk[1024];
    while (out.bytes.size() <= limit) {
        const std::size_t want = std::min(sizeof chunk, limit + 1 - out.bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string problem = systemError("read");
            ::close(fd);
            return fail(Result::Unreadable, problem);
        }
        if (n == 0) break;
        out.bytes.insert(out.bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (out.bytes.size() > limit)
        return fail(Result::TooLarge, "larger than any save (more than " + std::to_string(limit) + " bytes)");
    return out;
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

void appendNumber(std::string& text, long long number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

/// A temporary name beside `name` that no other writer uses: this process's id and a count,
/// written into `out` (which keeps its storage from save to save).
void temporaryName(const std::string& name, std::string& out) {
    static std::atomic<unsigned> count{0};
    out.assign(name).append(".");
    appendNumber(out, ::getpid());
    out.append("-");
    appendNumber(out, count++);
    out.append(".tmp");
}

/// Writes `bytes` to a new temporary file beside `name` and flushes them to disk. The file is
/// created exclusively, so a link or a file left at that name is never written through.
std::optional<std::string> writeTemporary(int dirfd, const std::string& name,
                                          const std::vector<std::uint8_t>& bytes, std::string& temporary) {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporaryName(name, temporary);
        fd = ::openat(dirfd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return systemError("create");
    }
    if (fd < 0) return systemError("create");
    std::optional<std::string> problem;
    if (!writeAll(fd, bytes))
        problem = systemError("write");
    else if (::fsync(fd) != 0)
        problem = systemError("flush");
    if (::close(fd) != 0 && !problem) problem = systemError("close");
    if (problem) ::unlinkat(dirfd, temporary.c_str(), 0);
    return problem;
}

/// Removes temporary files that a writer which is no longer running left behind (a crash or a
/// kill mid-save), and those of the old single ".tmp" name. Links are removed, never followed.
void removeStaleTemporaries(int dirfd) {
    const int listed = ::dup(dirfd);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kPrefix) || !name.ends_with(".tmp")) continue;
        const std::string_view stem = name.substr(0, name.size() - 4);
        const std::size_t dot = stem.rfind('.');
        const std::string_view tag =
            dot == std::string_view::npos ? std::string_view{} : stem.substr(dot + 1);
        bool stale = tag == "save";  // "<key>.save.tmp", the old name
        if (const std::size_t dash = tag.find('-'); !stale && dash != std::string_view::npos) {
            const long pid = std::strtol(std::string(tag.substr(0, dash)).c_str(), nullptr, 10);
            stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (stale) ::unlinkat(dirfd, std::string(name).c_str(), 0);
    }
    ::closedir(dir);
}

/// Moves a damaged file aside as the newest ".corrupt" copy, shifting the older copies along and
/// dropping the oldest; a file that is gone already is fine.
std::optional<std::string> keepDamagedFile(int dirfd, const std::string& name) {
    const std::string kept = name + std::string(SerializationManager::kDamagedSuffix);
    auto copy = [&kept](int age) { return age == 0 ? kept : kept + "." + std::to_string(age); };
    for (int age = SerializationManager::kDamagedCopiesKept - 1; age > 0; --age)
        if (::renameat(dirfd, copy(age - 1).c_str(), dirfd, copy(age).c_str()) != 0 && errno != ENOENT)
            return systemError("keep damaged file");
    if (::renameat(dirfd, name.c_str(), dirfd, kept.c_str()) != 0 && errno != ENOENT)
        return systemError("keep damaged file");
    return std::nullopt;
}

/// Writes the new file beside the old one, then swaps it in. Any failure leaves the old file.
std::optional<std::string> replaceFile(const std::string& key, const std::string& folderPath,
                                       const std::string& name, const std::string& path,
                                       const std::vector<std::uint8_t>& bytes, std::string& temporary) {
    KeyMemory& keys = memory();
    const SavesFolder folder(folderPath, true);
    if (!folder.problem().empty()) return folder.problem();
    if (folder.fd() < 0) return "create folder: it vanished";
    {
        std::lock_guard lock(keys.mutex);
        if (keys.leftAlone.contains(path)) return std::string(kLeftAlone);
        if (keys.tidied.insert(folderPath).second) removeStaleTemporaries(folder.fd());
    }
    if (auto problem = writeTemporary(folder.fd(), name, bytes, temporary)) return problem;
    {
        std::lock_guard lock(keys.mutex);
        if (keys.damaged.contains(key)) {
            if (auto problem = keepDamagedFile(folder.fd(), name)) {
                ::unlinkat(folder.fd(), temporary.c_str(), 0);
                return problem;
            }
            keys.damaged.erase(key);
        }
    }
    if (::renameat(folder.fd(), temporary.c_str(), folder.fd(), name.c_str()) != 0) {
        auto problem = systemError("replace");
        ::unlinkat(folder.fd(), temporary.c_str(), 0);
        return problem;
    }
    // Flushes the folder itself, so that the rename survives a power loss.
    if (::fsync(folder.fd()) != 0) return systemError("flush folder");
    return std::nullopt;
}

/// Logs a save that did not reach its file, and keeps its value as the one the game runs on.
void reportUnsaved(const std::string& path, const SaveValue& value, std::string_view problem) {
    platform::Log::error(std::string(kSaveError) + path + " (" + std::string(problem) + ")");
    std::lock_guard lock(memory().mutex);
    memory().unwritten.insert_or_assign(path, value);
    memory().anyUnwritten = true;
}

/// Writes one file of the data folder `dataPath` now, logging a failure; true when it is on disk.
/// The names and bytes of a write, kept by each thread from write to write for their storage.
struct WriteScratch {
    std::string folder, name, path, temporary;
    std::vector<std::uint8_t> bytes;

    // Room for any data folder's names and a record's bytes, so that a longer key than those
    // written before needs no heap call on the writer thread either.
    WriteScratch() {
        for (std::string* text : {&folder, &name, &path, &temporary}) text->reserve(512);
        bytes.reserve(1024);
    }
};

bool writeNow(const std::string& key, const std::string& dataPath, const SaveValue& value) {
    thread_local WriteScratch scratch;
    const std::string& folder = scratch.folder.assign(dataPath).append("/saves");
    const std::string& name = scratch.name.assign(kPrefix).append(key).append(".save");
    const std::string& path = scratch.path.assign(folder).append("/").append(name);
    encodeNrbf(value, scratch.bytes);
    if (auto problem = replaceFile(key, folder, name, path, scratch.bytes, scratch.temporary)) {
        reportUnsaved(path, value, *problem);
        return false;
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(memory().mutex);
        if (memory().unwritten.erase(path)) memory().anyUnwritten = !memory().unwritten.empty();
        hook = memory().afterWrite;
    }
    if (hook) hook();
    return true;
}

/// One value waiting for the writer thread.
struct Job {
    std::string key;
    std::string dataPath;
    SaveValue value;
    std::uint64_t order = 0;  ///< when it was saved, counted over all saves
};

/// The writer thread: the latest value of each file, files in the order of their latest saves
/// (so that a file saved after another is never on disk before it).
///
/// A value saved often (the coin balance) is only marked: its slot takes the value and the count
/// of the save in two atomics, and the thread, which looks at the slots whenever it looks for work,
/// turns a marked slot into a job in its place in the order. A mark takes no lock and touches one
/// line of memory that the thread writes, where a job costs the lock and the lines of the queue.
class Writer {
  public:
    ~Writer() { stop(); }

    bool running() const { return thread_.joinable(); }

    /// False where there are no threads (the browser build without them): saves stay immediate.
    bool start() {
        if (running()) return true;
        if (!platform::kHasThreads) return false;
        stopping_ = false;
        dataPath_ = platform::AppInfo::persistentDataPath();
        makeSpares();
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

    /// Takes the latest value of `key`, after every value saved before it.
    void hand(const std::string& key, const std::string& dataPath, const SaveValue& value) {
        {
            std::lock_guard lock(mutex_);
            auto same = std::find_if(queue_.begin(), queue_.end(), [&](const Job& job) {
                return job.key == key && job.dataPath == dataPath;
            });
            if (same != queue_.end()) {
                same->value = value;
                std::rotate(same, same + 1, queue_.end());
            } else {
                queue_.push_back(takeSpare(value.index()));
                Job& job = queue_.back();
                job.key = key;
                job.dataPath = dataPath;
                job.value = value;
            }
            queue_.back().order = ++saves_;
        }
        wakeIfAsleep();
    }

    /// Marks `value` as the latest of `key` in the data folder the thread was started on; false,
    /// with nothing done, for another data folder or when every slot is taken.
    bool mark(const std::string& key, const std::string& dataPath, std::int32_t value) {
        if (dataPath != dataPath_) return false;
        Slot* slot = slotFor(key);
        if (!slot) return false;
        slot->value.store(value, std::memory_order_relaxed);
        slot->order.store(++saves_, std::memory_order_seq_cst);
        wakeIfAsleep();
        return true;
    }

    void flush() {
        std::unique_lock lock(mutex_);
        if (idle()) return;
        wake_.notify_one();
        idle_.wait(lock, [this] { return idle(); });
    }

    /// The value waiting to be written under `key` in `dataPath`, if any: the latest saved.
    std::optional<SaveValue> pending(const std::string& key, const std::string& dataPath) {
        std::lock_guard lock(mutex_);
        std::optional<SaveValue> latest;
        std::uint64_t latestOrder = 0;
        for (const Job& job : queue_)
            if (job.key == key && job.dataPath == dataPath) {
                latest = job.value;
                latestOrder = job.order;
            }
        if (dataPath == dataPath_)
            for (int i = 0; i < slotCount_; ++i)
                if (const Slot& slot = slots_[static_cast<std::size_t>(i)]; slot.key == key) {
                    const std::uint64_t order = slot.order.load();
                    if (order != 0 && order > latestOrder) latest = SaveValue(slot.value.load());
                }
        if (!latest && busy_ && writing_.key == key && writing_.dataPath == dataPath) latest = writing_.value;
        return latest;
    }

  private:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::size_t kSpares = 16;    // four of each kind: one writing, one queued, two in hand
    static constexpr std::size_t kKeyRoom = 32;   // the longest key is 16 characters
    static constexpr std::size_t kListRoom = 16;  // a record's list has one entry per level or ship

    struct Slot {
        std::string key;  ///< set once, under the lock, before the slot is counted
        alignas(64) std::atomic<std::int32_t> value{0};
        std::atomic<std::uint64_t> order{0};  ///< of the save marked; 0 when there is none
    };

    /// The slot of `key`, taking a free one the first time; none when all are taken.
    Slot* slotFor(const std::string& key) {
        for (int i = 0; i < slotCount_; ++i)
            if (slots_[static_cast<std::size_t>(i)].key == key) return &slots_[static_cast<std::size_t>(i)];
        std::lock_guard lock(mutex_);
        if (static_cast<std::size_t>(slotCount_) == kSlots) return nullptr;
        Slot& slot = slots_[static_cast<std::size_t>(slotCount_)];
        slot.key = key;
        ++slotCount_;
        return &slot;
    }

    /// Wakes the thread when it sleeps; while it looks for work by itself, nothing is done.
    void wakeIfAsleep() {
        if (!asleep_.load(std::memory_order_seq_cst)) return;
        std::lock_guard lock(mutex_);  // it is waiting once this lock is ours
        wake_.notify_one();
    }

    bool anyMarked() const {
        for (int i = 0; i < slotCount_; ++i)
            if (slots_[static_cast<std::size_t>(i)].order.load() != 0) return true;
        return false;
    }

    bool idle() const { return queue_.empty() && !busy_ && !anyMarked(); }

    /// Jobs made before the first save, two of each kind of value, each with room for this data
    /// folder and a record's list, so that saves in play find their storage made.
    void makeSpares() {
        std::lock_guard lock(mutex_);
        queue_.reserve(kSpares);
        spare_.reserve(kSpares);
        while (spare_.size() < kSpares) {
            Job& job = spare_.emplace_back();
            job.dataPath.reserve(dataPath_.size());
            job.key.reserve(kKeyRoom);
            switch (spare_.size() % 4) {
                case 0:
                    job.value = std::int32_t{0};
                    break;
                case 1:
                    job.value = false;
                    break;
                case 2:
                    job.value.emplace<std::vector<bool>>().reserve(kListRoom);
                    break;
                default:
                    job.value.emplace<std::vector<std::int32_t>>().reserve(kListRoom);
                    break;
            }
        }
    }

    /// A written job to fill again (under the lock), one that held a value of the same kind when
    /// there is one, so that its strings and its value's list keep their storage; else a new job.
    Job takeSpare(std::size_t kind) {
        if (spare_.empty()) return Job{};
        auto same = std::find_if(spare_.rbegin(), spare_.rend(),
                                 [kind](const Job& job) { return job.value.index() == kind; });
        if (same == spare_.rend()) same = spare_.rbegin();
        Job job = std::move(*same);
        spare_.erase(std::next(same).base());
        return job;
    }

    /// Turns each marked slot into a job in its place in the order (under the lock).
    void takeMarks() {
        for (int i = 0; i < slotCount_; ++i) {
            Slot& slot = slots_[static_cast<std::size_t>(i)];
            if (slot.order.load() == 0) continue;
            const std::uint64_t order = slot.order.exchange(0);
            if (order == 0) continue;
            const std::int32_t value = slot.value.load(std::memory_order_relaxed);
            auto same = std::find_if(queue_.begin(), queue_.end(), [&](const Job& job) {
                return job.key == slot.key && job.dataPath == dataPath_;
            });
            if (same != queue_.end()) {
                if (same->order > order) continue;  // saved again since, in full
                queue_.erase(same);
            }
            Job job = takeSpare(kShapeIndex<std::int32_t>);
            job.key = slot.key;
            job.dataPath = dataPath_;
            job.value = value;
            job.order = order;
            auto place = std::find_if(queue_.begin(), queue_.end(),
                                      [order](const Job& queued) { return queued.order > order; });
            queue_.insert(place, std::move(job));
        }
    }

    void run() {
        std::unique_lock lock(mutex_);
        Clock::time_point lookUntil{};
        for (;;) {
            takeMarks();
            if (queue_.empty()) {
                idle_.notify_all();
                if (stopping_) return;
                if (Clock::now() < lookUntil) {
                    wake_.wait_for(lock, kLookEvery);
                } else {
                    asleep_.store(true, std::memory_order_seq_cst);
                    wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || anyMarked(); });
                    asleep_.store(false, std::memory_order_seq_cst);
                }
                continue;
            }
            writing_ = std::move(queue_.front());
            queue_.erase(queue_.begin());
            busy_ = true;
            lock.unlock();
            writeNow(writing_.key, writing_.dataPath, writing_.value);
            lock.lock();
            busy_ = false;
            spare_.push_back(std::move(writing_));
            lookUntil = Clock::now() + kLookFor;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Job> queue_;  ///< in the order of their latest saves; one per key and data folder
    std::vector<Job> spare_;  ///< written jobs, kept for their buffers
    Job writing_;             ///< the job being written while busy_
    bool busy_ = false;
    bool stopping_ = false;
    std::string dataPath_;  ///< the data folder marks are for, set when the thread starts
    std::thread thread_;
    std::array<Slot, kSlots> slots_;
    int slotCount_ = 0;  ///< changed under the lock, by the saving thread only
    /// Counts saves (made on one thread, the game's), so that marks and jobs keep their order.
    std::uint64_t saves_ = 0;
    alignas(64) std::atomic<bool> asleep_{false};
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
                             memory().anyLeftAlone = false;
                             memory().tidied.clear();
                             memory().unwritten.clear();
                             memory().anyUnwritten = false;
                             memory().afterWrite = nullptr;
                         }),
                         true);

}  // namespace

const std::string SerializationManager::save_prefix{kPrefix};

std::string SerializationManager::folder() {
    return platform::AppInfo::persistentDataPath() + "/saves";
}

std::string SerializationManager::pathFor(std::string_view key) {
    return folder() + "/" + fileName(key);
}

bool SerializationManager::Save(const std::string& savename, const SaveValue& data) {
    const std::string& dataPath = platform::AppInfo::persistentDataPath();
    if (!writer().running()) return writeNow(savename, dataPath, data);
    if (memory().anyLeftAlone) {
        const std::string path = pathFor(savename);
        bool refused = false;
        {
            std::lock_guard lock(memory().mutex);
            refused = memory().leftAlone.contains(path);
        }
        if (refused) {
            reportUnsaved(path, data, kLeftAlone);
            return false;
        }
    }
    writer().hand(savename, dataPath, data);
    return true;
}

bool SerializationManager::SaveOften(const std::string& savename, std::int32_t value) {
    if (!writer().running() || memory().anyLeftAlone) return Save(savename, value);
    if (!writer().mark(savename, platform::AppInfo::persistentDataPath(), value))
        return Save(savename, value);
    return true;
}

SerializationManager::StoredFile SerializationManager::inspect(const std::string& key) {
    StoredFile file;
    file.path = pathFor(key);
    const SavesFolder saves(folder(), false);
    if (saves.missing()) return file;
    if (!saves.problem().empty()) {
        file.state = FileState::Unreadable;
        file.problem = saves.problem();
        return file;
    }
    BoundedRead read = readBounded(saves.fd(), fileName(key).c_str(), kMaxFileBytes);
    switch (read.result) {
        case BoundedRead::Result::Missing:
            return file;
        case BoundedRead::Result::Unreadable:
            file.state = FileState::Unreadable;
            file.problem = std::move(read.problem);
            return file;
        case BoundedRead::Result::NotRegular:
        case BoundedRead::Result::TooLarge:
            file.state = FileState::Undecodable;
            file.problem = std::move(read.problem);
            return file;
        case BoundedRead::Result::Read:
            break;
    }
    file.value = decodeNrbf(read.bytes, &file.problem);
    file.state = file.value ? FileState::Decoded : FileState::Undecodable;
    return file;
}

std::optional<SaveValue> SerializationManager::Load(const std::string& p) {
    if (auto waiting = writer().pending(p, platform::AppInfo::persistentDataPath())) return waiting;
    KeyMemory& keys = memory();
    if (keys.anyUnwritten) {
        std::lock_guard lock(keys.mutex);
        if (auto kept = keys.unwritten.find(pathFor(p)); kept != keys.unwritten.end()) return kept->second;
    }
    StoredFile file = inspect(p);
    switch (file.state) {
        case FileState::Missing:
        case FileState::Decoded: {
            std::lock_guard lock(keys.mutex);
            keys.damaged.erase(p);
            keys.leftAlone.erase(file.path);
            keys.anyLeftAlone = !keys.leftAlone.empty();
            return std::move(file.value);
        }
        case FileState::Unreadable: {
            platform::Log::error(std::string(kLoadError) + file.path + " (" + file.problem +
                                 "; it is left as it is and the game runs on the default)");
            std::lock_guard lock(keys.mutex);
            keys.leftAlone.insert(file.path);
            keys.anyLeftAlone = true;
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
    memory().anyLeftAlone = !memory().leftAlone.empty();
}

bool SerializationManager::cannotSave() {
    return memory().anyUnwritten;
}

std::string SerializationManager::readFileBytes(const std::string& path) {
    BoundedRead read = readBounded(AT_FDCWD, path.c_str(), kMaxFileBytes);
    if (read.result != BoundedRead::Result::Read && read.result != BoundedRead::Result::TooLarge) return {};
    return std::string(read.bytes.begin(), read.bytes.end());
}

bool SerializationManager::isEmptyDataFolder(const std::string& dataFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator entry(dataFolder, error);
    if (error) return error == std::errc::no_such_file_or_directory;
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const fs::file_status status = entry->symlink_status(error);
        if (error) return false;
        if (fs::is_directory(status)) continue;
        // The game's own marks (the running-game lock, a write probe) hold no progress.
        if (fs::is_regular_file(status) && entry->path().filename().string().starts_with(".")) continue;
        return false;  // a file, or a link or a pipe that a write could go through
    }
    return !error;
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
