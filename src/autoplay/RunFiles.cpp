/*
 * Reads and writes whole files for a run, with messages that say what went wrong. Reading accepts
 * only a regular file within a size limit, judged on the opened file itself. Writing fills a
 * temporary file beside the target and then renames it over the target, so a failed write leaves
 * an older file there as it was. whyNotWritable tries the same kind of temporary file in advance,
 * so that a run can learn early that its result could not be saved.
 */
#include "autoplay/RunFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace app {

namespace {

std::string quoted(const std::filesystem::path& file) {
    return "\"" + file.string() + "\"";
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Whole megabytes, rounded down: 1,572,864 bytes give "1 MB".
std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

/// A name beside `file` that no other writer uses: the process id and a count.
std::filesystem::path temporaryBeside(const std::filesystem::path& file) {
    // Atomic, so that two threads of one process get different numbers; the process id keeps two
    // processes apart. Keeping the name in the same folder lets rename work, since it cannot cross
    // file systems.
    static std::atomic<unsigned> count{0};
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(count++);
    return temporary;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           std::string_view what, std::string& error) {
    const std::string name = std::string(what) + " " + quoted(file);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> bytes;
    // Asks about the open descriptor, not the path, so what is measured is what gets read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + name + ": " + kindOf(info.st_mode) + ", not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = "cannot read " + name + ": it holds " + megabytes(static_cast<std::size_t>(info.st_size)) +
                ", more than the " + megabytes(maxBytes) + " it may";
    } else {
        std::string read(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        bool failed = false;
        // The file may have grown since it was measured: read at most one byte past the limit.
        while (!failed) {
            // A full buffer must grow before the next read, as a read of 0 bytes returns 0 and
            // would look like the end of the file. A 100-byte file fills its buffer, grows it to
            // 65,636 if the limit allows, and then reads 0 and stops.
            if (done == read.size()) {
                if (read.size() > maxBytes) break;
                read.resize(std::min(read.size() + 65536, maxBytes + 1));
            }
            const ssize_t n = ::read(fd, read.data() + done, read.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read " + name + ": " + std::strerror(errno);
                failed = true;
            } else if (n == 0) {
                break;
            } else {
                done += static_cast<std::size_t>(n);
            }
        }
        // Cuts off the part of the buffer that was never filled.
        read.resize(done);
        if (!failed && done > maxBytes)
            error = "cannot read " + name + ": it holds more than the " + megabytes(maxBytes) + " it may";
        else if (!failed)
            bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

// An empty result means the file can be written. A target that does not exist yet passes the first
// test, since stat fails on it.
std::optional<std::string> whyNotWritable(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return std::string(kindOf(info.st_mode)) + ", not a regular file";
    std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent path, and it is the current folder that counts then.
    if (folder.empty()) folder = ".";
    if (::stat(folder.c_str(), &info) != 0)
        return "no folder " + quoted(folder) + " (" + std::strerror(errno) + ")";
    if (!S_ISDIR(info.st_mode)) return quoted(folder) + " is not a folder";
    // The only sure test: make a file there, as the end of the run will.
    const std::filesystem::path probe = temporaryBeside(file);
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return "nothing can be written in " + quoted(folder) + " (" + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    const std::filesystem::path temporary = temporaryBeside(file);
    // O_EXCL makes open fail if the name is already taken, so an existing file is never
    // overwritten by way of the temporary one.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot write " + quoted(file) + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if it takes 4 of 10, the next turn offers the
        // remaining 6.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so a full disk is reported in its place.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some write errors show only at close, so its result counts too, but it does not hide an
    // earlier failure. The rename follows only if everything before it worked.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        error = "cannot write " + quoted(file) + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace app
