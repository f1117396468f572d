/*
 * Exercises file reading, atomic writing, folder creation and path cleaning against the real file
 * system. Tests that write do so in a temporary folder of their own, and several compare its
 * listing afterwards to catch leftover temporaries. Reads return a result checked with ok(), while
 * writes and MakeDirs return an optional error, so has_value() means failure there. Some tests
 * change process-wide state such as the umask or the working directory, which matters to whatever
 * runs after them.
 */
#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace tolvane {
#ifdef TOLVANE_HAVE_TEST_TREE
namespace embedded {
// Declared only where TOLVANE_HAVE_TEST_TREE is defined, like the one test that calls it, so a
// build without the macro needs no definition to link.
const EmbeddedTree& platformTestTree();
}
#endif

namespace {

std::string data(const std::string& rel) {
  return std::string(TOLVANE_TEST_DATA) + "/" + rel;
}

std::vector<uint8_t> bytes(std::string_view s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Owns one folder under /tmp and deletes it with all its contents at scope end, which also covers
// a test that a failed ASSERT leaves early.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tolvane-files-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf " + path_).c_str()); }
  const std::string& path() const { return path_; }
  // The names come in whatever order readdir gives, so a caller expecting more than one entry has
  // to sort them before comparing.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    DIR* d = opendir(path_.c_str());
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
    return out;
  }

 private:
  std::string path_;
};

TEST(FilesTest, DiskTreeReadsRelativeToItsRoot) {
  DiskTree tree(std::string(TOLVANE_TEST_DATA) + "/platform");
  auto r = tree.Open("tree/a.txt");
  ASSERT_TRUE(r.ok()) << r.error().Text();
  EXPECT_EQ(*r, bytes("hello tree\n"));
  auto miss = tree.Open("tree/none.txt");
  ASSERT_FALSE(miss.ok());
  EXPECT_NE(miss.error().Text().find("none.txt"), std::string::npos);
  // Opening a directory for reading can succeed on POSIX systems, so the refusal has to be tested
  // for itself.
  EXPECT_FALSE(tree.Open("tree").ok());  // a directory is not a file
}

TEST(FilesTest, EmbeddedTreeOnlyKnowsItsOwnFiles) {
  static const uint8_t png[] = {1, 2, 3};
  static const EmbeddedFile files[] = {{"assets/bg/bedroom.png", png}};
  EmbeddedTree tree{files};
  auto r = tree.Open("assets/bg/bedroom.png");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (std::vector<uint8_t>{1, 2, 3}));
  // The path is cleaned before the lookup: "./assets//bg/bedroom.png" becomes
  // "assets/bg/bedroom.png".
  EXPECT_TRUE(tree.Open("./assets//bg/bedroom.png").ok());
  // Present on disk, absent from the tree: still a miss.
  const std::string onDisk = "tests/data/platform/pic.png";
  ASSERT_TRUE(ReadFile(std::string(TOLVANE_SOURCE_DIR) + "/" + onDisk).ok());
  // From this directory the relative path is valid on disk, so a tree that fell back to the disk
  // would find the file and fail the next check. The change of directory outlasts the test.
  ASSERT_EQ(chdir(TOLVANE_SOURCE_DIR), 0);
  EXPECT_FALSE(tree.Open(onDisk).ok());
  EXPECT_FALSE(tree.Open("assets/bg/kitchen.png").ok());
}

#ifdef TOLVANE_HAVE_TEST_TREE
TEST(FilesTest, GeneratedTreeHoldsTheFolderUnderItsPrefix) {
  const EmbeddedTree& tree = embedded::platformTestTree();
  // Asserted because the next two lines index the list.
  ASSERT_EQ(tree.Files().size(), 2u);
  EXPECT_EQ(tree.Files()[0].Path, "fixture/a.txt");
  EXPECT_EQ(tree.Files()[1].Path, "fixture/sub/b.bin");
  auto a = tree.Open("fixture/a.txt");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, bytes("hello tree\n"));
  auto b = tree.Open("fixture/sub/b.bin");
  ASSERT_TRUE(b.ok());
  // Zero, 0xff, the quote, the question mark and the backslash are the bytes most easily mangled
  // when binary data passes through source text.
  EXPECT_EQ(*b, (std::vector<uint8_t>{0, 1, 2, 0xff, '"', '?', '\\'}));
  // The prefix is part of the name, so neither the bare name nor the path on disk finds the file.
  EXPECT_FALSE(tree.Open("a.txt").ok());
  EXPECT_FALSE(tree.Open(data("platform/tree/a.txt")).ok());
}
#endif

TEST(FilesTest, WriteFileAtomicReplacesWholeFilesWithTheirMode) {
  TempDir dir;
  const std::string path = dir.path() + "/slot1.json";
  ASSERT_FALSE(WriteFileAtomic(path, bytes("first version"), 0644).has_value());
  // The second write is shorter and has a tighter mode, so leftover old bytes or an inherited 0644
  // would both show.
  ASSERT_FALSE(WriteFileAtomic(path, bytes("v2"), 0600).has_value());
  auto r = ReadFile(path);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, bytes("v2"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"slot1.json"});  // no temporary left
  // Empty content is a valid write and leaves an empty file, not an error.
  ASSERT_FALSE(WriteFileAtomic(path, {}, 0644).has_value());
  EXPECT_TRUE(ReadFile(path)->empty());

  auto err = WriteFileAtomic(dir.path() + "/missing/slot.json", bytes("x"), 0644);
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->Text().find("missing/slot.json"), std::string::npos);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"slot1.json"});
}

TEST(FilesTest, WriteFileAtomicAppliesTheUmask) {
  TempDir dir;
  const std::string path = dir.path() + "/slot2.json";
  // With a umask of 077 the requested 0644 loses its group and other bits: 0644 & ~077 = 0600.
  mode_t old = umask(077);
  auto err = WriteFileAtomic(path, bytes("private"), 0644);
  // Restored before the first ASSERT, since an early return would leave the umask in force for
  // later tests.
  umask(old);
  ASSERT_FALSE(err.has_value());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FilesTest, WriteFileAtomicReplacesLeftoversOfInterruptedWrites) {
  TempDir dir;
  const std::string path = dir.path() + "/slot1.json";
  // An ASSERT in here returns from the lambda only, so a failed setup write is reported but the
  // test goes on.
  auto put = [&](const std::string& name, std::string_view text) {
    ASSERT_FALSE(WriteFileAtomic(dir.path() + "/" + name, bytes(text), 0644).has_value());
  };
  put("slot1.json", "old");
  // What a write killed half-way leaves: its own fixed name, or an older version's random one.
  put("slot1.json.tmp", "half of a new ver");
  put("slot1.json.tmp-a1B2c3", "older half");
  // This name shares the prefix of the random temporaries, so a cleanup that matched on the prefix
  // alone would delete it.
  put("slot1.json.tmp-keepme.bak", "not ours");
  // It has the form of a leftover but belongs to slot2.json; a write cleans up only after its own
  // target.
  put("slot2.json.tmp-zzzzzz", "another slot's");
  ASSERT_FALSE(WriteFileAtomic(path, bytes("new"), 0644).has_value());
  EXPECT_EQ(*ReadFile(path), bytes("new"));
  auto names = dir.entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"slot1.json", "slot1.json.tmp-keepme.bak",
                                             "slot2.json.tmp-zzzzzz"}));
}

TEST(FilesTest, AWriteWaitsForAnotherWriterOfTheFolder) {
  TempDir dir;
  const std::string path = dir.path() + "/slot1.json";
  ASSERT_FALSE(WriteFileAtomic(path, bytes("old"), 0644).has_value());
  // Another copy of the game in the middle of its save holds the folder's lock.
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  // flock locks belong to the open file description, so a second open of the folder conflicts even
  // within one process. That lets this thread play the other program.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // Atomic because this thread reads it while the writer may be setting it.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    EXPECT_FALSE(WriteFileAtomic(path, bytes("new"), 0644).has_value());
    done = true;
  });
  // Gives a writer that ignores the lock time to finish. A slow machine can at worst hide such a
  // writer, never fail a correct one.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // EXPECT, not ASSERT: returning here would destroy a joinable std::thread, which terminates the
  // process.
  EXPECT_FALSE(done) << "wrote while another write was under way";
  EXPECT_EQ(*ReadFile(path), bytes("old"));
  ::close(other);  // the other save is finished
  writer.join();
  EXPECT_EQ(*ReadFile(path), bytes("new"));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"slot1.json"});
}

TEST(FilesTest, GameFilesAreRegularAndWithinTheLimit) {
  TempDir dir;
  const std::string path = dir.path() + "/f";
  ASSERT_FALSE(WriteFileAtomic(path, bytes("0123456789"), 0644).has_value());
  // The limit is inclusive: 10 bytes pass at a limit of 10 and fail at 9.
  auto whole = ReadGameFile(path, 10);
  ASSERT_TRUE(whole.ok()) << whole.error().Text();
  EXPECT_EQ(*whole, bytes("0123456789"));
  auto over = ReadGameFile(path, 9);
  ASSERT_FALSE(over.ok());
  EXPECT_TRUE(Is(over.error(), ErrTooLarge));
  EXPECT_EQ(over.error().Text(), "open " + path + ": file too large (10 bytes, at most 9)");

  auto missing = ReadGameFile(dir.path() + "/nothing");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(Is(missing.error(), ErrNotExist));
  auto folder = ReadGameFile(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(Is(folder.error(), ErrNotRegular));
  EXPECT_EQ(folder.error().Text(), "open " + dir.path() + ": not a regular file (a directory)");

  // Read in pieces, the end is a read of 0.
  auto f = InputFile::Open(path);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->Size(), 10u);
  uint8_t buf[4];
  std::string got;
  // A read may return fewer bytes than asked, so only 0 ends the loop. With full reads, 10 bytes
  // arrive as 4, 4, 2 and then 0.
  for (;;) {
    auto n = f->Read(buf, sizeof buf);
    ASSERT_TRUE(n.ok());
    if (*n == 0) break;
    // Only the first *n bytes are new; after a short read the rest of buf still holds the previous
    // piece.
    got.append(reinterpret_cast<char*>(buf), *n);
  }
  EXPECT_EQ(got, "0123456789");
}

TEST(FilesTest, MakeDirsCreatesParents) {
  TempDir dir;
  const std::string deep = dir.path() + "/saves/a/b";
  ASSERT_FALSE(MakeDirs(deep, 0755).has_value());
  struct stat st {};
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_FALSE(MakeDirs(deep, 0755).has_value());  // already there
  ASSERT_FALSE(WriteFileAtomic(dir.path() + "/file", bytes("x"), 0644).has_value());
  // Something already at the path is accepted only if it is a directory; a regular file is an
  // error, both as the target and as a parent.
  EXPECT_TRUE(MakeDirs(dir.path() + "/file", 0755).has_value());
  EXPECT_TRUE(MakeDirs(dir.path() + "/file/sub", 0755).has_value());
}

// JoinPath leaves out empty parts and cleans the rest, so "a/b" with "../c" gives "a/c". Two empty
// parts stay empty, although CleanPath turns an empty path into ".".
TEST(FilesTest, JoinAndCleanPaths) {
  struct Case {
    std::string a, b, want;
  } joins[] = {
      {"saves", "slot1.json", "saves/slot1.json"},
      {"saves/", "/slot1.json", "saves/slot1.json"},
      {"", "slot1.json", "slot1.json"},
      {"saves", "", "saves"},
      {"a/b", "../c", "a/c"},
      {"/", "x", "/x"},
      {"", "", ""},
  };
  for (const Case& c : joins) EXPECT_EQ(JoinPath(c.a, c.b), c.want) << c.a << " + " << c.b;
  // A ".." with nothing left to remove is kept in a relative path, so "a/../.." gives "..", but
  // dropped at the root, so "/../a" gives "/a".
  struct Clean {
    std::string in, want;
  } cleans[] = {
      {"", "."},        {".", "."},        {"./a//b/", "a/b"}, {"a/./b/../c", "a/c"},
      {"../a", "../a"}, {"a/../..", ".."}, {"/../a", "/a"},    {"//a", "/a"},
  };
  for (const Clean& c : cleans) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace tolvane
