#pragma once
// Reading the files of a set's folder. File names that come from files pass IsPlainFileName
// before they become paths.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrova {

// An I/O error while reading or writing a set's file: stops the open or the save.
class IoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A plain file name: not empty, no "/", "\", "..", NUL or control bytes.
bool IsPlainFileName(std::string_view name);

class SetFolder {
  public:
    explicit SetFolder(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }
    // Dir + "/" + name.
    std::filesystem::path path(std::string_view name) const;
    // Whether the regular file exists; false for a name that is not plain.
    bool exists(std::string_view name) const;
    // The size of the regular file (one look at the folder for both); nullopt where exists() is false.
    std::optional<uintmax_t> regularFileSize(std::string_view name) const;
    // The whole file; throws IoError when it cannot be read.
    std::string read(std::string_view name) const;

  private:
    std::string dir_;
};

// Reads a whole file; throws IoError.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace kestrova
