/*
 * Checks file names and reads files of one folder. SetFolder joins its folder with a name; before
 * the lookups and the read do so, they pass the name through IsPlainFileName. A refused name
 * counts as a missing file in the lookups but throws from read(), which leaves the reading itself
 * to ReadWholeFile.
 */
#include "SetFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kestrova {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // Bytes are compared as unsigned, so those from 0x80 up (UTF-8 names) pass instead of counting
    // as negative and below 0x20.
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

std::filesystem::path SetFolder::path(std::string_view name) const {
    return std::filesystem::path(dir_) / std::filesystem::path(std::string(name));
}

bool SetFolder::exists(std::string_view name) const {
    if (!IsPlainFileName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path(name), ec);
}

std::optional<uintmax_t> SetFolder::regularFileSize(std::string_view name) const {
    if (!IsPlainFileName(name)) return std::nullopt;
    struct stat st {};
    if (::stat(path(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uintmax_t>(st.st_size);
}

std::string SetFolder::read(std::string_view name) const {
    if (!IsPlainFileName(name)) throw IoError("not a plain file name: " + std::string(name));
    return ReadWholeFile(path(name));
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(path.string() + ": " + std::strerror(errno));
    // Read straight into the string, sized by the file (one more byte shows the end at once).
    std::string out;
    struct stat st {};
    // A 1000-byte file gets 1001 bytes: the first read can fill 1000, the next finds one byte of
    // room and returns 0, so the buffer is never doubled. Size 0 or a failed fstat starts at 64
    // KiB and grows.
    size_t want = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 1 << 16;
    out.resize(want);
    size_t have = 0;
    for (;;) {
        if (have == out.size()) out.resize(out.size() * 2);
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close(), which may change errno.
            int e = errno;
            ::close(fd);
            throw IoError(path.string() + ": " + std::strerror(e));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(have);
    return out;
}

}  // namespace kestrova
