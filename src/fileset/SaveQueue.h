#pragma once
// The files of a save, written to their temporary files on a few threads while the saving thread
// makes the next contents, and put in place (backup rule, rename) on the saving thread in the
// order they were added. A file is never in place before every file added ahead of it is, and a
// failure stops there as writing one file after the other would. A file no writer has taken yet
// when it is to be put in place is written by the saving thread itself, rather than waited for;
// each side is woken only when it waits, so a file costs no thread switch while both are busy.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SafeWrite.h"

namespace kestrova {

class SaveQueue {
  public:
    // threads 0: each file is written when it is put in place.
    SaveQueue(const SetFolder& folder, size_t threads);
    // Removes the temporary files of what was not put in place.
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Takes the file; its number (0, 1, ...) is what put() takes.
    size_t add(std::string name, std::string content);
    // The same for a content made in parts, written one after the other.
    size_t add(std::string name, std::vector<std::string> parts);
    // Waits for the file's temporary file and puts it in place; false with *error as WriteSetFile.
    bool put(size_t file, const FileSetOptions& options, BackupSession& session, UiPort& ui,
             std::string* error);

  private:
    struct File {
        std::string name;
        std::vector<std::string> parts;
        PreparedFile prepared;
        bool ready = false;
    };
    void work();

    const SetFolder& folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<File> files_;
    size_t next_ = 0;  // the first file no thread has taken
    size_t idleWriters_ = 0;
    bool putWaiting_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kestrova
