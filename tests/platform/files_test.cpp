/*
 * Tests a Win32 file API emulation that runs on a folder of the host, driving it through
 * CreateFileA, ReadFile, WriteFile, SetFilePointer, GetFullPathNameA, drive and free-space
 * queries, and the platform:: helpers. Each test uses the GameRootTest fixture: Host turns a
 * game-relative name into a host path, and Put writes bytes there. Results are then checked on the
 * host side with std::filesystem, so the emulation is never used to confirm itself. Drive maps and
 * write limits are process-wide settings, so the tests that change them reset them before they
 * finish.
 */
#include "platform/win32/files.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/game_root.h"

namespace {

namespace fs = std::filesystem;

// Adds two helpers that go straight to the host folder and so stay independent of the emulated
// calls under test.
class FilesTest : public kelvtest::GameRootTest {
 protected:
  // Reads the whole file in binary mode; a missing file reads as empty, so tests that must tell
  // absence from emptiness use fs::exists instead.
  std::string Slurp(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void PutText(const std::string& relative, const std::string& text) const {
    Put(relative, kelvdata::Bytes(text.begin(), text.end()));
  }
};

// One expected CreateFileA outcome: whether the file existed beforehand, whether the open
// succeeds, the last error, and the contents afterwards.
struct DispositionCase {
  DWORD disposition;
  bool exists;
  bool opens;
  DWORD error;           // GetLastError afterwards
  const char* contents;  // the file afterwards (nullptr: no file)
};

// For example, CREATE_ALWAYS on an existing file succeeds, sets ERROR_ALREADY_EXISTS and truncates
// "old" to "". Dispositions 0 and 6 lie outside the defined values 1 to 5, so both are rejected.
TEST_F(FilesTest, DispositionsFollowTheWin32Table) {
  const DispositionCase cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {0, true, false, ERROR_INVALID_PARAMETER, "old"},
      {6, false, false, ERROR_INVALID_PARAMETER, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " missing"));
    // Both spellings are removed so that each case starts from a known state; fs::remove simply
    // returns false when nothing is there.
    fs::remove(Host("f.bin"));
    fs::remove(Host("F.BIN"));
    // The file on disk is lower-case while the request below is upper-case, so every case
    // exercises lookup that ignores case.
    if (c.exists) PutText("f.bin", "old");
    // A sentinel value, so a success only passes if the call sets ERROR_SUCCESS itself and does
    // not leave a stale error behind.
    SetLastError(12345);
    HANDLE h = CreateFileA("F.BIN", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) EXPECT_TRUE(CloseHandle(h));
    // An existing file is found under its own spelling; a new one gets the spelling asked for.
    const char* name = c.exists ? "f.bin" : "F.BIN";
    const char* other = c.exists ? "F.BIN" : "f.bin";
    // The other spelling must never appear, so no file differing only in case is created next to
    // the real one.
    EXPECT_FALSE(fs::exists(Host(other)));
    // A null contents means a failed open must not leave a file behind.
    if (c.contents) {
      EXPECT_EQ(Slurp(name), c.contents);
    } else {
      EXPECT_FALSE(fs::exists(Host(name)));
    }
  }
}

TEST_F(FilesTest, HandlesEnforceTheirAccess) {
  PutText("a.txt", "abcdef");
  char buf[8] = {};
  DWORD n = 99;
  // n starts at 99 so the failed write below has to reset it to 0 itself.
  HANDLE r = CreateFileA("a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(n, 0u);
  HANDLE w = CreateFileA("a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(w, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Two handles on one file keep their own positions.
  EXPECT_TRUE(WriteFile(w, "XY", 2, &n, nullptr));
  EXPECT_TRUE(ReadFile(r, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "XYc");
  EXPECT_TRUE(CloseHandle(r));
  EXPECT_TRUE(CloseHandle(w));
  // A closed handle is dead, also for a second close.
  EXPECT_FALSE(CloseHandle(w));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(r, buf, 1, &n, nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  // A directory is not a file.
  fs::create_directories(Host("dir"));
  // "DIR" matches the folder "dir" by case, and opening a folder is refused with an access error.
  EXPECT_EQ(CreateFileA("DIR", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, PointerSizeAndEndOfFile) {
  PutText("p.bin", "0123456789");
  HANDLE h = CreateFileA("p.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  // On a 10-byte file: begin+4 gives 4, then current−2 gives 2, then end−3 gives 7.
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 2u);
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  // A move before the start fails and leaves the position alone.
  EXPECT_EQ(SetFilePointer(h, -8, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);
  // Beyond the end: allowed; reading there succeeds with nothing.
  EXPECT_EQ(SetFilePointer(h, 20, nullptr, FILE_BEGIN), 20u);
  char buf[4];
  DWORD n = 99;
  EXPECT_TRUE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // A read across the end returns the rest.
  SetFilePointer(h, 8, nullptr, FILE_BEGIN);
  // From offset 8, a request for 4 bytes yields only the 2 that are left.
  EXPECT_TRUE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "89");
  // A write beyond the end fills the gap with zeros.
  SetFilePointer(h, 12, nullptr, FILE_BEGIN);
  // Writing at 12 in a 10-byte file zero-fills bytes 10 and 11, so the size becomes 13.
  EXPECT_TRUE(WriteFile(h, "Z", 1, &n, nullptr));
  EXPECT_EQ(GetFileSize(h, nullptr), 13u);
  EXPECT_TRUE(CloseHandle(h));
  // The length is given explicitly because the embedded NULs would end a plain C string.
  EXPECT_EQ(Slurp("p.bin"), std::string("0123456789\0\0Z", 13));
}

TEST_F(FilesTest, PathsIgnoreCaseAndDoubledSeparators) {
  PutText("data/ui/gametxt0.tdb", "text");
  const char* spellings[] = {"DATA\\UI\\GAMETXT0.TDB", "DATA\\\\UI\\\\GAMETXT0.TDB", "data/Ui//GameTxt0.tdb",
                             ".\\DATA\\SAVE\\..\\UI\\GAMETXT0.TDB"};
  // The last spelling steps into SAVE and back out with "..", so that folder is created before the
  // loop.
  fs::create_directories(Host("data/save"));
  for (const char* s : spellings) {
    SCOPED_TRACE(s);
    HANDLE h = CreateFileA(s, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 4u);
    CloseHandle(h);
  }
  // A missing file and a missing folder report different errors.
  EXPECT_EQ(CreateFileA("DATA\\UI\\NOPE.TDB", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileA("DATA\\NOPE\\X.TDB", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A created file keeps the spelling it was given, in the folder found by case.
  HANDLE h = CreateFileA("DATA\\\\SAVE\\\\01.SVD", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(fs::exists(Host("data/save/01.SVD")));

  std::string host;
  // With false, ResolveGamePath needs an existing file. With true, a missing leaf is accepted, but
  // a missing folder still fails.
  EXPECT_TRUE(platform::ResolveGamePath("Data\\Ui\\GAMETXT0.TDB", false, &host));
  EXPECT_TRUE(fs::equivalent(host, Host("data/ui/gametxt0.tdb")));
  EXPECT_FALSE(platform::ResolveGamePath("DATA\\UI\\NEW.TDB", false, &host));
  EXPECT_TRUE(platform::ResolveGamePath("DATA\\UI\\NEW.TDB", true, &host));
  EXPECT_EQ(fs::path(host).filename(), "NEW.TDB");
  EXPECT_FALSE(platform::ResolveGamePath("DATA\\NOPE\\NEW.TDB", true, &host));
  // C: stands for the host's root.
  EXPECT_TRUE(platform::ResolveGamePath(("C:" + Host("DATA\\UI\\GAMETXT0.TDB")).c_str(), false, &host));
  EXPECT_TRUE(fs::equivalent(host, Host("data/ui/gametxt0.tdb")));

  // Deleting ignores case; a second delete fails with ERROR_FILE_NOT_FOUND.
  EXPECT_TRUE(DeleteFileA("data\\ui\\GAMETXT0.TDB"));
  EXPECT_FALSE(fs::exists(Host("data/ui/gametxt0.tdb")));
  EXPECT_FALSE(DeleteFileA("data\\ui\\GAMETXT0.TDB"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, FullPathName) {
  fs::create_directories(Host("data/ui"));
  char buf[MAX_PATH];
  char* part = nullptr;
  // The path is resolved against the current directory, with the folders spelled as on the host
  // and the missing leaf kept as given. The return value excludes the NUL, and part points at the
  // file name inside buf.
  DWORD n = GetFullPathNameA("DATA\\UI\\New.Tex", MAX_PATH, buf, &part);
  std::string expected = (fs::current_path() / "data" / "ui" / "New.Tex").string();
  ASSERT_EQ(n, expected.size());
  EXPECT_EQ(std::string(buf), expected);
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "New.Tex");
  // Too small: the size needed with the NUL, buffer untouched.
  char small[4] = {'k', 'k', 'k', 'k'};
  EXPECT_EQ(GetFullPathNameA("DATA\\UI\\New.Tex", 4, small, &part), expected.size() + 1);
  EXPECT_EQ(small[0], 'k');
  // A buffer exactly as long as the path is still too small by one, because the NUL does not fit.
  EXPECT_EQ(GetFullPathNameA("DATA\\UI\\New.Tex", static_cast<DWORD>(expected.size()), buf, &part),
            expected.size() + 1);
  EXPECT_EQ(GetFullPathNameA("", MAX_PATH, buf, &part), 0u);
  // An empty path and an unmapped drive letter both return 0.
  EXPECT_EQ(GetFullPathNameA("Q:\\X", MAX_PATH, buf, &part), 0u);
}

TEST_F(FilesTest, DriveMapAndFreeSpace) {
  PutText("disc/data/qdv.dat", "q");
  fs::create_directories(Host("hd"));
  // Each entry holds a letter, a host folder and a read-only flag.
  platform::SetDriveMap({{'D', Host("disc"), true}, {'E', Host("hd"), false}, {'F', Host("empty"), true}});
  // Bits 2 to 5 stand for C through F. C is reported along with the mapped letters, including F
  // even though its folder is missing.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5));

  ULARGE_INTEGER avail, total, free;
  // A read-only drive reports no free or available space, while a writable one reports the host's
  // figures.
  ASSERT_TRUE(GetDiskFreeSpaceExA("D:\\", &avail, &total, &free));
  EXPECT_EQ(free.QuadPart, 0u);
  EXPECT_EQ(avail.QuadPart, 0u);
  ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", &avail, &total, &free));
  EXPECT_GT(free.QuadPart, 0u);
  EXPECT_GE(total.QuadPart, free.QuadPart);
  // A drive whose folder is missing is a drive without a disc; an unmapped letter is no drive.
  EXPECT_FALSE(GetDiskFreeSpaceExA("F:\\", &avail, &total, &free));
  EXPECT_FALSE(GetDiskFreeSpaceExA("G:\\", &avail, &total, &free));
  EXPECT_EQ(CreateFileA("G:\\DATA\\QDV.DAT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);

  // A lower-case drive letter and doubled separators are accepted.
  HANDLE h = CreateFileA("d:\\\\DATA\\\\QDV.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // A disc cannot be written, and ".." stays on it.
  EXPECT_EQ(CreateFileA("D:\\DATA\\QDV.DAT", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA("D:\\NEW.DAT", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileA("D:\\DATA\\QDV.DAT"));
  EXPECT_TRUE(fs::exists(Host("disc/data/qdv.dat")));
  std::string host;
  // ".." above the drive root stops at the root, so the path still lands on disc/data.
  EXPECT_TRUE(platform::ResolveGamePath("D:\\..\\..\\DATA\\QDV.DAT", false, &host));
  EXPECT_TRUE(fs::equivalent(host, Host("disc/data/qdv.dat")));
  h = CreateFileA("E:\\SAVE.BIN", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(fs::exists(Host("hd/SAVE.BIN")));
}

TEST_F(FilesTest, SystemDriveMapTakesFoldersFromTheEnvironment) {
  fs::create_directories(Host("image"));
  // Entries take the form letter=folder and are separated by ';'. The loop below only accepts
  // letters from D to Z, and K must map to image as read-only.
  std::string value = "x=/nowhere;K=" + Host("image");
  ASSERT_EQ(setenv("KELVARRO_DRIVES", value.c_str(), 1), 0);
  platform::UseSystemDriveMap();
  bool found = false;
  for (const auto& d : platform::CurrentDriveMap()) {
    if (d.letter == 'K') {
      found = d.hostRoot == Host("image") && d.readOnly;
    }
    EXPECT_GE(d.letter, 'D');
    EXPECT_LE(d.letter, 'Z');
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(GetLogicalDrives() & (1u << ('K' - 'A')));
  ULARGE_INTEGER free;
  // A drive taken from the environment reports zero free space, like a read-only drive.
  EXPECT_TRUE(GetDiskFreeSpaceExA("K:\\", nullptr, nullptr, &free));
  EXPECT_EQ(free.QuadPart, 0u);
  // The variable and the map are cleared so that later tests start with no mapped drives.
  unsetenv("KELVARRO_DRIVES");
  platform::SetDriveMap({});
}

TEST_F(FilesTest, WriteLimitFailsLikeAFullDisk) {
  HANDLE h = CreateFileA("w.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Writes are capped at 10 bytes counted from this call: 6 fit, the next write stores only 4 and
  // fails as a full disk, then 1 stores 0.
  platform::InjectWriteLimit(10);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "abcdef", 6, &n, nullptr));
  EXPECT_EQ(n, 6u);
  EXPECT_FALSE(WriteFile(h, "ghijkl", 6, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(WriteFile(h, "m", 1, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // A zero-length write still succeeds at the limit.
  EXPECT_TRUE(WriteFile(h, "", 0, &n, nullptr));
  // −1 lifts the limit, so the file ends with 10 capped bytes plus "!".
  platform::InjectWriteLimit(-1);
  EXPECT_TRUE(WriteFile(h, "!", 1, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(Slurp("w.bin"), "abcdefghij!");
}

// Flushes reach the host: the open file's, and with MOVEFILE_WRITE_THROUGH
// the folder that the renamed file now names; a plain rename flushes nothing.
TEST_F(FilesTest, FlushesReachTheFileAndTheFolderOfARename) {
  ASSERT_TRUE(std::filesystem::create_directories(Host("SAVE")));
  // The lower-case "save" resolves to the SAVE folder created above.
  HANDLE h = CreateFileA("save\\new.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The record is cleared after creation, so only the flushes below are counted.
  platform::ClearRecordedDiskFlushes();
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(FlushFileBuffers(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A plain rename records nothing; only the MOVEFILE_WRITE_THROUGH rename adds the folder flush.
  EXPECT_TRUE(MoveFileExA("SAVE\\NEW.TMP", "SAVE\\A.BIN", 0));
  EXPECT_TRUE(MoveFileExA("SAVE\\A.BIN", "SAVE\\B.BIN", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  // The folder is taken from the host path, so the expected entries use the host's own spelling
  // "SAVE".
  const std::string folder = std::filesystem::path(Host("SAVE/B.BIN")).parent_path().string();
  EXPECT_EQ(platform::RecordedDiskFlushes(),
            (std::vector<std::string>{"file " + folder + "/new.tmp", "folder " + folder}));
}

}  // namespace
