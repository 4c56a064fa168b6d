#include "SetFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kestrova {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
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

std::string SetFolder::read(std::string_view name) const {
    if (!IsPlainFileName(name)) throw IoError("not a plain file name: " + std::string(name));
    return ReadWholeFile(path(name));
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError(path.string() + ": " + std::strerror(errno));
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw IoError(path.string() + ": " + std::strerror(e));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace kestrova
