/*
 * Checks that saving a file set with helper threads leaves the same files, backups, log text and
 * error as saving without them. The lower layers are tested first: SaveQueue, where files are
 * added in one step and put in place in a second, then ServicesPieces and MadeInOrder, which split
 * work into numbered parts that are taken back in order. The last tests open a large generated set
 * and save it twice, once with threads and once with detail::SaveOnOneThread switched on, and
 * compare the two results. Temporary folders differ from run to run, so their paths are replaced
 * by DIR before texts are compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MadeInOrder.h"
#include "SaveQueue.h"
#include "ServicesDb.h"
#include "SetSession.h"
#include "TestSupport.h"

using namespace kestrova;
using kestrova::test::FilesOf;
using kestrova::test::ReadFile;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;
using kestrova::test::TempFilesIn;
using kestrova::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Works by searching from the start again after each replacement until nothing is found, so
// "/tmp/x/f: bad" with dir "/tmp/x" becomes "DIR/f: bad". The folder must not be empty or part of
// the word DIR, or the loop would find it again without end.
std::string WithDir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find(dir)) != std::string::npos;)
        text.replace(at, dir.size(), "DIR");
    return text;
}

}  // namespace

// ---- files written on the threads that made them

TEST(SaveQueue, FilesWrittenOnOtherThreadsGoInPlaceInTheOrderTheyArePut) {
    // The expectations are the same for both writer counts, so nothing below may depend on how
    // many writers the queue has.
    for (size_t writers : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(writers);
        TempDir dir;
        SetFolder folder(dir.str());
        WriteFile(dir.path() / "w2", "old w2");
        WriteFile(dir.path() / "w7", "old w7");
        ::chmod((dir.path() / "w2").c_str(), 0600);
        ScriptedUi ui;
        BackupSession session;
        std::string error;
        {
            // The queue sits in a block of its own so that it is destroyed before the folder is
            // examined. Files added but not put must have left no temporary file by then.
            SaveQueue queue(folder, writers);
            const size_t first = queue.add("a0", std::string("queued 0"));
            // Three makers write four files each; "../w5" cannot be written.
            std::vector<size_t> numbers(12);
            std::vector<std::thread> makers;
            for (size_t t = 0; t < 3; ++t) {
                // The thread number is captured by value because the loop goes on changing t while
                // the threads run; the rest is shared by reference and outlives the joins below.
                makers.emplace_back([&, t] {
                    for (size_t k = 0; k < 4; ++k) {
                        // Gives each thread four slots of its own, so numbers needs no lock:
                        // thread 1 with k = 1 gets 5, the bad name.
                        const size_t i = t * 4 + k;
                        const std::string name = (i == 5 ? "../w" : "w") + std::to_string(i);
                        // The order in which the three threads reach the queue is not fixed, so
                        // the returned number is kept under the file's own index and not assumed
                        // to equal it.
                        numbers[i] = queue.addWritten(name, "made " + std::to_string(i));
                    }
                });
            }
            // The joins must come before numbers is read, as they are what makes the threads'
            // writes visible here.
            for (std::thread& m : makers)
                m.join();
            const size_t last = queue.add("a1", std::string("queued 1"));
            // A file handed over with addWritten counts as written before put is called for it;
            // put then has to give it its final name.
            ASSERT_TRUE(queue.written(numbers[0]));
            // The order of putting is a0, w0 to w11, a1, whatever numbers the queue gave out while
            // the makers raced.
            std::vector<size_t> order = {first};
            order.insert(order.end(), numbers.begin(), numbers.end());
            order.push_back(last);
            size_t placed = 0;
            // Stops at the first refusal, so error keeps the text of that one call. The bad name
            // stands at position 6, after a0 and w0 to w4.
            while (placed < order.size() && queue.put(order[placed], FileSetOptions{}, session, ui, &error))
                ++placed;
            EXPECT_EQ(placed, 6u);  // a0, w0 ... w4
        }
        // The bad name was passed in on a maker thread, yet the caller learns of it from put, at
        // that file's turn.
        EXPECT_EQ(error, "not a plain file name: ../w5");
        EXPECT_EQ(ReadFile(dir.path() / "a0"), "queued 0");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ReadFile(dir.path() / ("w" + std::to_string(i))), "made " + std::to_string(i));
        // The file that was there keeps its mode and gets its backup; those after the failure
        // stay as they were.
        struct stat st {};
        // An assertion, since the mode read from st means nothing when stat fails.
        ASSERT_EQ(::stat((dir.path() / "w2").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadFile(dir.path() / "w2_org"), "old w2");
        EXPECT_EQ(ReadFile(dir.path() / "w7"), "old w7");
        EXPECT_FALSE(fs::exists(dir.path() / "w7_org"));
        EXPECT_FALSE(fs::exists(dir.path() / "w6"));
        EXPECT_FALSE(fs::exists(dir.path() / "a1"));
        // Seven files after the failing one (w6 to w11 and a1) were added but not put; their
        // temporary files have to be gone as well.
        EXPECT_TRUE(TempFilesIn(dir.path()).empty());
    }
}

// A file can be added as a piece count and a function from index to text. The pieces are joined by
// index, and an exception from the function comes out of put instead of a false return.
TEST(SaveQueue, AFileMadeInPiecesIsWrittenAsTheyAreMadeAndWhatAPieceThrowsReachesPut) {
    for (size_t writers : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(writers);
        TempDir dir;
        SetFolder folder(dir.str());
        ScriptedUi ui;
        BackupSession session;
        std::string error;
        {
            SaveQueue queue(folder, writers);
            // Piece 2 is empty on purpose: an empty piece must not be taken for the end of the
            // file. The result is 4 times 3000 bytes, with no c between b and d.
            const size_t good = queue.add(
                "pieces", 5, [](size_t i) { return std::string(i == 2 ? 0 : 3000, char('a' + i)); });
            // Two pieces succeed before the third throws, so part of the content may already be
            // written when the failure comes.
            const size_t bad = queue.add("thrown", 4, [](size_t i) -> std::string {
                if (i == 2) throw std::runtime_error("piece 2");
                return "x";
            });
            ASSERT_TRUE(queue.put(good, FileSetOptions{}, session, ui, &error)) << error;
            EXPECT_THROW(queue.put(bad, FileSetOptions{}, session, ui, &error), std::runtime_error);
        }
        EXPECT_EQ(ReadFile(dir.path() / "pieces"), std::string(3000, 'a') + std::string(3000, 'b') +
                                                       std::string(3000, 'd') + std::string(3000, 'e'));
        // The name must not appear in the folder, since a file lacking its last pieces would look
        // like a finished one.
        EXPECT_FALSE(fs::exists(dir.path() / "thrown"));
        EXPECT_TRUE(TempFilesIn(dir.path()).empty());
    }
}

// The backup rule's link made beside the temporary file gives what WriteSetFile gives, in every
// state of the backups, a failing one included.
TEST(SaveQueue, BackupsMadeWithTheTemporaryFilesAreThoseOfWriteSetFile) {
    // Holds what one run leaves behind, with paths already neutral, so that runs in different
    // folders can be compared field by field.
    struct Result {
        bool ok = false;
        std::string error, log;
        std::map<std::string, std::string> files;
    };
    const struct {
        const char* state;
        std::vector<std::string> files;  // "f_bak/" is a folder
        bool deleteBackup;
    } cases[] = {
        {"new", {}, false},
        {"first backup", {"f"}, false},
        {"second backup", {"f", "f_org"}, false},
        {"third backup", {"f", "f_org", "f_bak"}, false},
        {"failing backup", {"f", "f_org", "f_bak/"}, false},
        {"no backups", {"f", "f_org"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // With how 0 the file goes through WriteSetFile, with 1 through a queue without writers,
        // with 2 through a queue with one writer. Each run builds the starting state afresh,
        // because a save changes it.
        auto run = [&](int how) {
            TempDir dir;
            for (const std::string& f : c.files) {
                // A trailing slash asks for a folder, and it is cut off before the folder is
                // created: "f_bak/" makes the folder f_bak.
                if (f.ends_with("/"))
                    fs::create_directory(dir.path() / f.substr(0, f.size() - 1));
                else
                    WriteFile(dir.path() / f, "old " + f);
            }
            SetFolder folder(dir.str());
            FileSetOptions options;
            options.DeleteBackup = c.deleteBackup;
            ScriptedUi ui;
            BackupSession session;
            Result r;
            if (how == 0) {
                r.ok = WriteSetFile(folder, "f", "new", options, session, ui, &r.error);
            } else {
                // The queue is told at construction about backups, before put sees the options, so
                // both must say the same; the third argument is therefore derived from
                // DeleteBackup.
                SaveQueue queue(folder, how == 1 ? 0 : 1, !options.DeleteBackup);
                r.ok = queue.put(queue.add("f", std::string("new")), options, session, ui, &r.error);
            }
            r.error = WithDir(r.error, dir.str());
            r.log = WithDir(ui.logText(), dir.str());
            r.files = FilesOf(dir.path());
            // Runs after the queue's block has ended, so leftovers of its destruction would be
            // found, in the failing case too.
            EXPECT_TRUE(TempFilesIn(dir.path()).empty());
            return r;
        };
        const Result plain = run(0);
        for (int how : {1, 2}) {
            const Result queued = run(how);
            EXPECT_EQ(queued.ok, plain.ok);
            EXPECT_EQ(queued.error, plain.error);
            EXPECT_EQ(queued.log, plain.log);
            EXPECT_EQ(queued.files, plain.files);
        }
        // Comparing the runs alone would also pass if each had wrongly succeeded, so the failure
        // is checked here: with a folder at f_bak the save is refused and f keeps its old content.
        if (std::string(c.state) == "failing backup") {
            EXPECT_FALSE(plain.ok);
            EXPECT_EQ(plain.files.at("f"), "old f");
        }
    }
}

TEST(ServicesPieces, JoinedInOrderAreTheServicesFile) {
    FileSetOptions options;
    ScriptedUi ui;
    FileSet set;
    const std::string lamedb = ReadFile(test::FixturePath("v4") / "lamedb");
    ASSERT_EQ(ReadServices(lamedb, "lamedb", set, false, options, ui), 0) << ui.logText();
    ASSERT_EQ(set.cdsSERV.size(), 6u);
    // A fixed version and time make the footer the same in the whole text and in the joined
    // pieces.
    const WriteStamp stamp{"1.2.3.4", std::chrono::system_clock::time_point{}};
    const std::string whole = ServicesContent(set, options, stamp);
    // The footer carries the stamp and so differs from the fixture's; the comparison ends where it
    // begins.
    EXPECT_EQ(whole.substr(0, whole.find("Edited with")), lamedb.substr(0, lamedb.find("Edited with")));
    // More pieces than services: some hold no service at all.
    for (size_t count : {size_t{1}, size_t{2}, size_t{4}, size_t{9}}) {
        SCOPED_TRACE(count);
        // The piece count is kept as asked: 9 pieces for 6 services leave at least three without a
        // service, and joining them must add nothing.
        const ServicesPieces pieces(set, options, stamp, count);
        ASSERT_EQ(pieces.size(), count);
        std::string joined;
        for (size_t i = 0; i < count; ++i)
            joined += pieces.piece(i);
        EXPECT_EQ(joined, whole);
    }
}

TEST(MadeInOrder, ItemsAreTakenInOrderAndAFailureIsThrownAtItsItem) {
    for (size_t threads : {size_t{1}, size_t{4}}) {
        SCOPED_TRACE(threads);
        // Atomic because the function below may run on several threads at once.
        std::atomic<int> made{0};
        MadeInOrder<std::string> items(50, threads, [&](size_t i) {
            // Counted before the throw, so the failing item is included and the total can reach
            // 50.
            ++made;
            if (i == 30) throw std::runtime_error("item 30");
            return std::to_string(i);
        });
        for (size_t i = 0; i < 30; ++i)
            EXPECT_EQ(items.take(i), std::to_string(i));
        // The inner try checks the message and throws again, since EXPECT_THROW itself looks at
        // the type and not at the text.
        EXPECT_THROW(
            {
                try {
                    items.take(30);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "item 30");
                    throw;
                }
            },
            std::runtime_error);
        // A failure belongs to its own item: the one after it can still be taken.
        EXPECT_EQ(items.take(31), "31");
        items.stop();
        // Stopped: no thread makes another item.
        const int after = made.load();
        // Gives a thread that ignored the stop time to raise the counter, which the next check
        // would then show.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(made.load(), after);
        EXPECT_LE(after, 50);
    }
}

// ---- a large set saved on a few threads and on one

namespace {

// The v4 fixture set with 400 more services and 60 generated TV bouquets of 170 entries around its
// own: services, renamed entries, markers, streams of types 4097 and 5002, entries of missing
// services; with groups, every tenth with a group in an alternatives file of its own; one naming a
// nested bouquet, and a file no index names (the clean-up removes it).
void WriteLargeSet(const fs::path& dir, bool groups = true) {
    test::CopyFolder(test::FixturePath("v4"), dir);
    if (!groups) {
        // The fixture's own group goes too.
        std::string favourites = ReadFile(dir / "userbouquet.favourites.tv");
        // The fixture must contain this entry: without it the position would be npos and erase
        // would throw.
        const size_t at = favourites.find("#SERVICE 1:134:");
        favourites.erase(at, favourites.find('\n', at) + 1 - at);
        WriteFile(dir / "userbouquet.favourites.tv", favourites);
        fs::remove(dir / "alternatives.news.tv");
    }
    std::string lamedb = ReadFile(dir / "lamedb");
    std::string more;
    char line[128];
    for (int i = 0; i < 400; ++i) {
        // Three lines per service: identity, name and data. The service ids run from 0x100 to
        // 0x28F, and each seventh service has type 2.
        std::snprintf(line, sizeof line, "%04x:00c00000:0401:0001:%d:0\nService %d\np:Gen,c:00%04x\n",
                      0x100 + i, i % 7 == 0 ? 2 : 1, i, i);
        more += line;
    }
    // The services section's "end" is the one directly followed by the footer, so this text finds
    // it and not the transponders' "end".
    lamedb.insert(lamedb.find("end\nEdited"), more);
    WriteFile(dir / "lamedb", lamedb);
    std::string index = ReadFile(dir / "bouquets.tv");
    for (int f = 0; f < 60; ++f) {
        const std::string n = std::to_string(f);
        const std::string file = "userbouquet.g" + n + ".tv";
        std::string text = "#NAME Generated " + n + "\r\n";
        for (int e = 0; e < 170; ++e) {
            const std::string x = std::to_string(e);
            // Stays within the 400 generated services and shifts by 37 from one bouquet to the
            // next: bouquet 11, entry 0 gives 407 % 400 = 7, so service 0x107.
            const int sid = 0x100 + (f * 37 + e) % 400;
            std::snprintf(line, sizeof line, "#SERVICE 1:0:%X:%X:401:1:C00000:0:0:0:\r\n",
                          sid % 7 == 0 ? 2 : 1, sid);
            // The remainder picks the kind of entry: 0 marker, 2 renamed service, 3 stream, 5
            // missing service; 1 and 4 take the prepared line unchanged.
            switch (e % 6) {
                case 0:
                    text += "#SERVICE 1:64:" + x + ":0:0:0:0:0:0:0::Part " + x + "\r\n#DESCRIPTION Part " +
                            x + "\r\n";
                    break;
                case 2:
                    text += line + std::string("#DESCRIPTION Own name ") + x + "\r\n";
                    break;
                case 3:
                    text += "#SERVICE " + std::string(e % 12 == 3 ? "5002" : "4097") +
                            ":0:1:0:0:0:0:0:0:0:http%3a//127.0.0.1%3a8001/" + n + "-" + x + ":Stream " + x +
                            "\r\n#DESCRIPTION Stream " + x + "\r\n";
                    break;
                case 5:
                    text += "#SERVICE 1:0:19:" + std::to_string(9000 + e) + ":1:1:C00000:0:0:0:\r\n";
                    break;
                default:
                    text += line;
            }
        }
        // True for bouquets 4, 14, 24, 34, 44 and 54; the tests below look for the group files of
        // 14 and 54.
        if (groups && f % 10 == 4) {
            const std::string group = "alternatives.g" + n + ".tv";
            text += "#SERVICE 1:134:1:0:0:0:0:0:0:0:FROM BOUQUET \"" + group + "\" ORDER BY bouquet\r\n";
            WriteFile(dir / group, "#NAME Group " + n +
                                       "\r\n#SERVICE 1:0:1:101:401:1:C00000:0:0:0:\r\n#SERVICE "
                                       "1:0:1:102:401:1:C00000:0:0:0:\r\n");
        }
        if (f == 33) {
            text +=
                "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.nested.tv\" ORDER BY bouquet\r\n";
            // This file is not added to the index below, so it can be reached through bouquet 33
            // alone, unlike the orphan, which nothing names.
            WriteFile(dir / "userbouquet.nested.tv",
                      "#NAME Nested\r\n#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\r\n");
        }
        WriteFile(dir / file, text);
        index += "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"" + file + "\" ORDER BY bouquet\r\n";
    }
    WriteFile(dir / "bouquets.tv", index);
    WriteFile(dir / "userbouquet.orphan.tv", "#NAME Orphan\r\n");
}

struct Saved {
    bool ok = false;
    std::map<std::string, std::string> files;
    std::string log;     // the folder's path as DIR
    std::string box;     // the last box shown
    std::string folder;  // where it was saved
};

// Opens the set in `in`, then saves it into `out` (save-as), or, with `out` empty, into its own
// folder twice (backups and the clean-up run).
Saved OpenAndSave(const fs::path& in, const fs::path& out, bool oneThread) {
    FileSetOptions options;
    ScriptedUi ui;
    SessionHooks hooks;
    SetSession session(options, ui, hooks);
    // Replaces the clock, or two saves made at different moments would differ in their footers.
    session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    Saved s;
    if (!session.openFolder(in.string()) || session.lastOpenErrors().total() != 0) {
        ADD_FAILURE() << ui.logText();
        return s;
    }
    // Set after the set is open, so the two runs differ in the saving alone. It is not tied to the
    // session and must be switched back below, with no return in between.
    detail::SaveOnOneThread(oneThread);
    if (out.empty()) {
        // The second save starts from the files and backups of the first, which is how the second
        // backup comes about.
        s.ok = session.save() && session.save();
        s.folder = in.string();
    } else {
        // The answer must be queued before saveAs, which takes the target folder from it.
        ui.dirAnswers.push_back(out.string());
        s.ok = session.saveAs();
        s.folder = out.string();
    }
    detail::SaveOnOneThread(false);
    s.files = FilesOf(s.folder);
    s.log = WithDir(ui.logText(), s.folder);
    s.log = WithDir(s.log, in.string());
    if (!ui.boxes.empty()) s.box = WithDir(ui.boxes.back().text, s.folder);
    EXPECT_TRUE(TempFilesIn(s.folder).empty());
    return s;
}

// Equal counts plus each name of one found in the other prove that both folders hold the same
// names, so one loop is enough.
void ExpectSame(const Saved& threads, const Saved& one) {
    EXPECT_EQ(threads.ok, one.ok);
    EXPECT_EQ(threads.box, one.box);
    EXPECT_EQ(threads.log, one.log);
    ASSERT_EQ(threads.files.size(), one.files.size());
    for (const auto& [name, content] : one.files) {
        auto it = threads.files.find(name);
        // An assertion, because the next line reads through the iterator.
        ASSERT_NE(it, threads.files.end()) << name;
        EXPECT_EQ(it->second, content) << name;
    }
}

}  // namespace

TEST(SaveSet, LargeSetSavedOnThreadsWritesWhatOneThreadWrites) {
    TempDir in;
    WriteLargeSet(in.path());
    {
        SCOPED_TRACE("into another folder");
        TempDir a, b;
        const Saved threads = OpenAndSave(in.path(), a.path(), false);
        const Saved one = OpenAndSave(in.path(), b.path(), true);
        // Two runs that failed alike would compare equal, so success is required first.
        ASSERT_TRUE(one.ok) << one.log;
        ExpectSame(threads, one);
        EXPECT_TRUE(one.files.count("alternatives.g54.tv"));
        EXPECT_TRUE(one.files.count("userbouquet.nested.tv"));
        EXPECT_EQ(one.files.count("userbouquet.orphan.tv"), 0u);
    }
    {
        SCOPED_TRACE("without groups");
        TempDir plain, a, b;
        WriteLargeSet(plain.path(), false);
        const Saved threads = OpenAndSave(plain.path(), a.path(), false);
        const Saved one = OpenAndSave(plain.path(), b.path(), true);
        ASSERT_TRUE(one.ok) << one.log;
        ExpectSame(threads, one);
        EXPECT_EQ(one.files.count("alternatives.g54.tv"), 0u);
    }
    {
        SCOPED_TRACE("into its own folder, twice");
        TempDir a, b;
        // Saving in place changes the folder, so each run gets its own copy of the same start.
        test::CopyFolder(in.path(), a.path());
        test::CopyFolder(in.path(), b.path());
        const Saved threads = OpenAndSave(a.path(), {}, false);
        const Saved one = OpenAndSave(b.path(), {}, true);
        ASSERT_TRUE(one.ok) << one.log;
        ExpectSame(threads, one);
        // The name ending in _bak shows that the second save ran and made its own backup.
        EXPECT_TRUE(one.files.count("userbouquet.g59.tv_bak"));
        EXPECT_TRUE(one.files.count("alternatives.g14.tv_org"));
        EXPECT_TRUE(one.files.count("userbouquet.orphan.tv_org"));
        EXPECT_EQ(one.files.count("userbouquet.orphan.tv"), 0u);
    }
}

TEST(SaveSet, LargeSetFailureStopsAtTheSameFileAsOnOneThread) {
    TempDir in;
    WriteLargeSet(in.path());
    TempDir a, b;
    // A folder stands where a bouquet file in the middle must go.
    for (const TempDir* out : {&a, &b})
        fs::create_directory(out->path() / "userbouquet.g30.tv");
    const Saved threads = OpenAndSave(in.path(), a.path(), false);
    const Saved one = OpenAndSave(in.path(), b.path(), true);
    EXPECT_FALSE(one.ok);
    // The box names the file in the way, and WithDir has replaced the folder, so one text fits
    // both runs.
    EXPECT_EQ(one.box, "DIR/userbouquet.g30.tv: Is a directory");
    ExpectSame(threads, one);
    EXPECT_TRUE(one.files.count("userbouquet.g29.tv"));
    EXPECT_EQ(one.files.count("userbouquet.g31.tv"), 0u);
    // The index is not written once a bouquet has failed, so no new index can name bouquets that
    // were not saved.
    EXPECT_EQ(one.files.count("bouquets.tv"), 0u);
}
