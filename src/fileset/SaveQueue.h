#pragma once
// The files of a save, written to their temporary files on a few threads while the saving thread
// makes the next contents, and put in place (backup rule, rename) on the saving thread in the
// order the caller puts them. A failure stops there as writing one file after the other would.
// A file no writer has taken yet when it is to be put in place is written by the saving thread
// itself, rather than waited for; each side is woken only when it waits, so a file costs no
// thread switch while both are busy. A file can also be written by the thread that made it
// (addWritten), so that files made on a few threads are written on them too.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SafeWrite.h"

namespace kestrova {

class SaveQueue {
  public:
    // threads 0: each file is written when it is put in place. The folder's names are listed
    // once here: a name it did not hold is taken as missing. With backups, the backup rule's link
    // of a file that is there is made with its temporary file, leaving only its rename to put().
    SaveQueue(const SetFolder& folder, size_t threads, bool backups = true);
    // Removes the temporary files of what was not put in place.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Takes the file; its number is what put() takes.
    size_t add(std::string name, std::string content);
    // The same for a content made in parts, written one after the other.
    size_t add(std::string name, std::vector<std::string> parts);
    // The same for a content made in pieces while it is written: piece(i) for every i below count,
    // in order, on the thread that writes the file. What piece throws, put() throws.
    size_t add(std::string name, size_t count, std::function<std::string(size_t)> piece);
    // Writes the file's temporary file on the calling thread, which may be any thread, and takes it.
    size_t addWritten(std::string name, std::string_view content);
    // Whether the file's temporary file is written (put() would not wait).
    bool written(size_t file);
    // Waits for the file's temporary file and puts it in place; false with *error as WriteSetFile.
    // Files added by add() are put in the order they were added.
    bool put(size_t file, const FileSetOptions& options, BackupSession& session, UiPort& ui,
             std::string* error);

  private:
    enum class State { Waiting, Writing, Written };
    struct File {
        std::string name;
        std::vector<std::string> parts;
        PreparedFile prepared;
        State state = State::Waiting;
        size_t pieces = 0;
        std::function<std::string(size_t)> piece;
        std::exception_ptr thrown;
    };
    size_t push(File file);
    // Writes a waiting file's temporary file (outside the lock) and lets go of its content.
    void write(File& f);
    // The first file waiting for a writer, from next_ on; files_.size() when there is none.
    size_t nextWaiting();
    void work();

    const SetFolder& folder_;
    const FolderNames names_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<File> files_;
    size_t next_ = 0;  // no file before it waits for a writer
    size_t idleWriters_ = 0;
    bool putWaiting_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kestrova
