// Files with Win32 semantics over POSIX: our own handle table, positions kept
// per handle (reads and writes are positioned), Windows path spellings looked
// up without regard to letter case.
#include "platform/win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/win32/files_internal.h"

namespace {

// Reported when a write of any kind is asked on a read-only drive, and for EROFS from the host.
constexpr DWORD kErrorWriteProtect = 19;
// Fallback for ReadFile when pread fails with an errno that ErrorFromErrno does not map.
constexpr DWORD kErrorReadFault = 30;

// Each thread sees only the errors of its own calls, as GetLastError and SetLastError expose them.
thread_local DWORD t_lastError = 0;

struct OpenFile {
  int fd = -1;
  std::string hostPath;
  DWORD access = 0;
  DWORD share = 0;  // recorded only: the host does not enforce sharing
  // The handle's only cursor. Every transfer goes through pread or pwrite at this offset, so the
  // descriptor's own offset is never consulted.
  std::uint64_t position = 0;
};

// Never destroyed: archives and other globals close their handles from exit
// handlers that may run after this file's statics would be gone.
struct HandleTable {
  // Guards files, nextId and writeLimit. Every call that touches a handle holds it for the whole
  // call, host I/O included.
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, OpenFile> files;
  std::uintptr_t nextId = 1;
  // Set by InjectWriteLimit. WriteFile clips each write to it and lowers it by what was written.
  long long writeLimit = -1;  // bytes that may still be written; negative: no limit
};

// The disk flushes, for tests.
struct FlushLog {
  // Its own lock, not the table's: SyncHostFile records here while FlushFileBuffers already holds
  // the table's mutex.
  std::mutex mutex;
  std::vector<std::string> entries;
};

FlushLog& Flushes() {
  // Allocated on first use and never deleted, so flushes made from exit handlers can still be
  // recorded.
  static FlushLog* log = new FlushLog;
  return *log;
}

void RecordFlush(const std::string& entry) {
  FlushLog& log = Flushes();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.entries.push_back(entry);
}

HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

// Handle values never repeat, so a stale handle cannot reach a newer file.
std::uintptr_t KeyOf(HANDLE h) { return reinterpret_cast<std::uintptr_t>(h); }
// Example: id 1 gives the handle value 0x10004 and id 2 gives 0x10008. KeyOf turns a handle back
// into that value, which is the table's key.
HANDLE HandleOf(std::uintptr_t id) { return reinterpret_cast<HANDLE>(0x10000 + id * 4); }

// The caller must hold the table's mutex. The pointer stays valid until CloseHandle erases that
// entry.
OpenFile* Find(HandleTable& t, HANDLE h) {
  auto it = t.files.find(KeyOf(h));
  return it == t.files.end() ? nullptr : &it->second;
}

// The open file behind `h` when it may do a transfer of `count` bytes with
// `access`; null with the last error set otherwise.
OpenFile* FindForTransfer(HandleTable& t, HANDLE h, DWORD access, DWORD count, const void* buffer) {
  OpenFile* f = Find(t, h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Checked against the GENERIC_READ or GENERIC_WRITE bit recorded at open. A handle opened for
  // writing only fails ReadFile with ERROR_ACCESS_DENIED.
  if (!(f->access & access)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A zero-byte transfer may pass a null buffer.
  if (count > 0 && !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return f;
}

// An errno that is not listed gives the caller's `fallback`, so each call picks its own default.
DWORD ErrorFromErrno(int e, DWORD fallback) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return kErrorWriteProtect;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return fallback;
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A game path resolved to host components.
struct Resolved {
  // Holds no ".", "..", or empty components; Resolve and SplitHost drop or apply them.
  std::vector<std::string> parts;  // host components below "/"
  std::size_t firstMissing = 0;    // index of the first component that does not exist (parts.size(): none)
  bool trailingSeparator = false;
  bool readOnly = false;           // on a read-only drive
};

// Example: parts {"home","u"} with count 1 gives "/home"; count 0 gives "/".
std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  if (count == 0) return "/";
  std::string s;
  for (std::size_t i = 0; i < count; ++i) {
    s += '/';
    s += parts[i];
  }
  return s;
}

// Appends without clearing `parts` and applies "." and ".." by text alone. Example: "/a/./b/../c"
// adds {"a","c"}, and ".." at the root is dropped.
void SplitHost(const std::string& hostPath, std::vector<std::string>* parts) {
  std::size_t i = 0;
  while (i < hostPath.size()) {
    while (i < hostPath.size() && hostPath[i] == '/') ++i;
    std::size_t j = i;
    while (j < hostPath.size() && hostPath[j] != '/') ++j;
    if (j > i) {
      std::string c = hostPath.substr(i, j - i);
      if (c == "..") {
        if (!parts->empty()) parts->pop_back();
      } else if (c != ".") {
        parts->push_back(c);
      }
    }
    i = j;
  }
}

// The real name of `component` in `dir`: the exact spelling when it exists,
// else the first entry (in byte order, so the choice is stable) that matches
// without regard to case. Empty when there is none.
std::string FindEntry(const std::string& dir, const std::string& component) {
  std::string exact = dir == "/" ? "/" + component : dir + "/" + component;
  struct stat st;
  // The exact spelling costs one stat and avoids the directory scan in the common case.
  if (::stat(exact.c_str(), &st) == 0) return component;
  DIR* d = ::opendir(dir.c_str());
  // An unreadable or missing directory gives an empty result, so the component counts as missing.
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    // Ties keep the byte-smallest name. Asked for "Data" when only "DATA" and "data" exist, "DATA"
    // wins because 'D' sorts before 'd'.
    if (::strcasecmp(e->d_name, component.c_str()) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
  }
  ::closedir(d);
  return best;
}

// False when the path is empty or names a drive that does not exist.
bool Resolve(const char* name, Resolved* out) {
  // A null or empty name fails; every caller turns that into ERROR_PATH_NOT_FOUND.
  if (!name || !*name) return false;
  const char* p = name;
  std::size_t floor = 0;  // ".." never climbs above a drive's root
  std::vector<std::string> parts;
  // The letter is upper-cased before lookup, so "d:" and "D:" are the same drive.
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    std::string root;
    if (!platform::files_detail::LookUpDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(p[0]))),
                                             &root, &out->readOnly))
      return false;
    if (!root.empty() && root[0] != '/') {
      std::error_code ec;
      root = (std::filesystem::current_path(ec) / root).string();
    }
    SplitHost(root, &parts);
    // The floor is the number of root components. With root "/mnt/cd" it is 2, so "D:\..\x" gives
    // "/mnt/cd/x".
    floor = parts.size();
    p += 2;
  } else if (!IsSeparator(p[0])) {
    std::error_code ec;
    SplitHost(std::filesystem::current_path(ec).string(), &parts);
  }
  // SIZE_MAX while every component so far exists.
  std::size_t firstMissing = SIZE_MAX;
  std::size_t len = std::strlen(p);
  std::size_t i = 0;
  while (i < len) {
    while (i < len && IsSeparator(p[i])) ++i;
    std::size_t j = i;
    while (j < len && !IsSeparator(p[j])) ++j;
    if (j > i) {
      std::string c(p + i, j - i);
      if (c == "..") {
        if (parts.size() > floor) parts.pop_back();
        // Going back above the first missing component clears it, so later components are looked
        // up again. In "a\nope\..\b", "b" is searched for in "a".
        if (firstMissing != SIZE_MAX && firstMissing >= parts.size()) firstMissing = SIZE_MAX;
      } else if (c != ".") {
        // Once a component is missing, the ones after it are not looked up and keep the spelling
        // given.
        if (firstMissing == SIZE_MAX) {
          std::string real = FindEntry(Join(parts, parts.size()), c);
          if (real.empty()) {
            firstMissing = parts.size();
          } else {
            c = real;
          }
        }
        parts.push_back(c);
      }
    }
    i = j;
  }
  // Taken from the game's spelling. For "C:" alone, p is empty, so this is false.
  out->trailingSeparator = len > 0 && IsSeparator(p[len - 1]);
  out->firstMissing = firstMissing == SIZE_MAX ? parts.size() : firstMissing;
  out->parts = std::move(parts);
  return true;
}

// Keeps a trailing slash from the game path, except when the result is "/" itself.
std::string HostPath(const Resolved& r) {
  std::string s = Join(r.parts, r.parts.size());
  if (r.trailingSeparator && s != "/") s += '/';
  return s;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* /*security*/, DWORD disposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  Resolved r;
  if (!Resolve(name, &r)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool exists = r.firstMissing == r.parts.size();
  // Only the last component may be missing, and only without a trailing separator.
  // "C:\dir\new.txt" may be created when "dir" exists; "C:\nodir\f.txt" fails.
  if (!exists && (r.firstMissing + 1 < r.parts.size() || r.trailingSeparator)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string host = Join(r.parts, r.parts.size());
  if (exists) {
    struct stat st;
    // Directories are refused here because open with O_RDONLY would succeed on one.
    if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  int flags = O_CLOEXEC;
  bool truncates = false;
  switch (disposition) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      // Creating a new file is not counted as truncation; `writes` already covers that case
      // through !exists.
      truncates = exists;
      break;
    case OPEN_EXISTING:
      if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
      }
      // Truncation without write access is refused as an invalid parameter, not as access denied.
      if (!(access & GENERIC_WRITE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      truncates = true;
      break;
  }
  // Anything that would change the drive: write access, truncation, or creating the file.
  bool writes = (access & GENERIC_WRITE) || truncates || !exists;
  if (r.readOnly && writes) {
    SetLastError(kErrorWriteProtect);
    return INVALID_HANDLE_VALUE;
  }
  if ((access & GENERIC_WRITE) || truncates) {
    // O_TRUNC needs a writable descriptor. CREATE_ALWAYS with only GENERIC_READ on an existing
    // file opens O_RDWR, yet the recorded access still refuses WriteFile.
    flags |= (access & GENERIC_READ) || truncates ? O_RDWR : O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  // New files get 0666, filtered by the process umask.
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return INVALID_HANDLE_VALUE;
  }
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::uintptr_t id = t.nextId++;
  HANDLE h = HandleOf(id);
  // The id is fresh, so operator[] creates a new entry.
  OpenFile& f = t.files[KeyOf(h)];
  f.fd = fd;
  f.hostPath = host;
  f.access = access;
  f.share = share;
  f.position = 0;
  // On success the last error is always set: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
  // OPEN_ALWAYS found the file, otherwise ERROR_SUCCESS.
  bool reportExisting = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL CloseHandle(HANDLE handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.files.find(KeyOf(handle));
  if (it == t.files.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ::close(it->second.fd);
  t.files.erase(it);
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  OpenFile* f = Find(t, handle);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high part, the two halves form one signed 64-bit move: high -1 and low 0xFFFFFFFE give
  // -2. Without it, `distance` is sign-extended.
  std::int64_t move = distanceHigh
                          ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                                                      static_cast<std::uint32_t>(distance))
                          : static_cast<std::int64_t>(distance);
  std::int64_t base;
  switch (moveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = static_cast<std::int64_t>(f->position); break;
    case FILE_END: {
      struct stat st;
      if (::fstat(f->fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno, ERROR_INVALID_HANDLE));
        return INVALID_SET_FILE_POINTER;
      }
      // FILE_END is relative to the file's current size on the host.
      base = st.st_size;
      break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
  }
  std::int64_t target = base + move;
  // On failure the position stays where it was.
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the position must fit in 32 bits and not look like the failure value.
  if (!distanceHigh && target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  f->position = static_cast<std::uint64_t>(target);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(f->position >> 32);
  SetLastError(ERROR_SUCCESS);
  // Success clears the last error, so with `distanceHigh` a caller can tell a real low part of
  // 0xFFFFFFFF from failure.
  return static_cast<DWORD>(f->position);
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  OpenFile* f = Find(t, handle);
  struct stat st;
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno, ERROR_INVALID_HANDLE));
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<std::uint64_t>(st.st_size);
  // Without `sizeHigh`, only the low 32 bits come back.
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, void* /*overlapped*/) {
  // Zeroed first, so an invalid handle or refused access reports no bytes.
  if (read) *read = 0;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  OpenFile* f = FindForTransfer(t, handle, GENERIC_READ, count, buffer);
  if (!f) return FALSE;
  DWORD done = 0;
  while (done < count) {
    ssize_t n = ::pread(f->fd, static_cast<char*>(buffer) + done, count - done,
                        static_cast<off_t>(f->position + done));
    if (n < 0) {
      // An interrupted pread is retried at the same offset.
      if (errno == EINTR) continue;
      // Bytes read before the error still count: the position and *read advance by them although
      // the call fails.
      f->position += done;
      if (read) *read = done;
      SetLastError(ErrorFromErrno(errno, kErrorReadFault));
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with what was there
    done += static_cast<DWORD>(n);
  }
  f->position += done;
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, void* /*overlapped*/) {
  if (written) *written = 0;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  OpenFile* f = FindForTransfer(t, handle, GENERIC_WRITE, count, buffer);
  if (!f) return FALSE;
  DWORD allowed = count;
  // Example: with a limit of 100 and a count of 300, only 100 bytes are attempted.
  if (t.writeLimit >= 0 && static_cast<long long>(count) > t.writeLimit) allowed = static_cast<DWORD>(t.writeLimit);
  DWORD done = 0;
  DWORD error = ERROR_SUCCESS;
  while (done < allowed) {
    ssize_t n = ::pwrite(f->fd, static_cast<const char*>(buffer) + done, allowed - done,
                         static_cast<off_t>(f->position + done));
    // An interrupted pwrite is retried.
    if (n < 0 && errno == EINTR) continue;
    // A pwrite that returns 0 ends the loop as a write fault instead of retrying forever.
    if (n <= 0) {
      error = n < 0 ? ErrorFromErrno(errno, ERROR_WRITE_FAULT) : ERROR_WRITE_FAULT;
      break;
    }
    done += static_cast<DWORD>(n);
  }
  f->position += done;
  // Once the limit reaches 0, every later non-empty write writes nothing and fails. A zero-byte
  // write still succeeds.
  if (t.writeLimit >= 0) t.writeLimit -= done;
  if (written) *written = done;
  // A short write caused by the limit is reported as a full disk. In the example above, the call
  // returns FALSE with 100 bytes written and the position moved by 100.
  if (error == ERROR_SUCCESS && done < count) error = ERROR_DISK_FULL;
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  OpenFile* f = Find(t, handle);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // SyncHostFile records the flush in the test log before it calls fsync.
  if (!platform::files_detail::SyncHostFile(f->fd, f->hostPath)) {
    SetLastError(ErrorFromErrno(errno, ERROR_WRITE_FAULT));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(const char* name) {
  Resolved r;
  if (!Resolve(name, &r)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (r.firstMissing < r.parts.size()) {
    // A missing last component is "file not found"; a missing folder earlier in the path is "path
    // not found".
    SetLastError(r.firstMissing + 1 == r.parts.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Checked after existence, so a missing file on a disc reports "not found" rather than "write
  // protect".
  if (r.readOnly) {
    SetLastError(kErrorWriteProtect);
    return FALSE;
  }
  std::string host = Join(r.parts, r.parts.size());
  struct stat st;
  // Directories are refused with access denied, as CreateFileA does.
  if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags) {
  std::string from, to;
  // The source must exist in full, while the target's last component may be missing.
  // ResolveGamePath has already set the last error when either fails.
  if (!platform::ResolveGamePath(existing, false, &from) || !platform::ResolveGamePath(newName, true, &to)) return FALSE;
  struct stat st;
  if (::stat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Without MOVEFILE_REPLACE_EXISTING, any existing target is refused. With it, rename replaces
  // the target in one step.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::stat(to.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return FALSE;
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // The result of the folder flush is not checked. The parent of "/a/b" is "/a".
    platform::files_detail::SyncHostFolder(std::filesystem::path(to).parent_path().string());
  }
  return TRUE;
}

DWORD GetFullPathNameA(const char* name, DWORD bufferLength, char* buffer, char** filePart) {
  Resolved r;
  if (!Resolve(name, &r)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::string host = HostPath(r);
  // The length plus its NUL must fit in a DWORD.
  if (host.size() > UINT_MAX - 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto length = static_cast<DWORD>(host.size());
  // Nothing is written in this case. Example: "/a/b.txt" is 8 characters, so a bufferLength of 8
  // returns 9.
  if (!buffer || bufferLength < length + 1) return length + 1;
  std::memcpy(buffer, host.c_str(), host.size() + 1);
  if (filePart) {
    std::size_t slash = host.rfind('/');
    *filePart = slash + 1 < host.size() ? buffer + slash + 1 : nullptr;
  }
  return length;
}

namespace platform {

bool ResolveGamePath(const char* name, bool forCreate, std::string* hostPath) {
  Resolved r;
  if (!Resolve(name, &r)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::size_t n = r.parts.size();
  if (r.firstMissing < n) {
    // Only the final component is missing, and the path has no trailing separator.
    bool lastOnly = r.firstMissing + 1 == n && !r.trailingSeparator;
    if (!lastOnly) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    if (!forCreate) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
  }
  // `hostPath` may be null when the caller only checks the path.
  if (hostPath) *hostPath = HostPath(r);
  return true;
}

void InjectWriteLimit(long long bytes) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  // Any negative value becomes -1, which means no limit.
  t.writeLimit = bytes < 0 ? -1 : bytes;
}

std::vector<std::string> RecordedDiskFlushes() {
  FlushLog& log = Flushes();
  std::lock_guard<std::mutex> lock(log.mutex);
  // Returns a copy taken under the lock.
  return log.entries;
}

void ClearRecordedDiskFlushes() {
  FlushLog& log = Flushes();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.entries.clear();
}

namespace files_detail {

bool SyncHostFile(int fd, const std::string& hostPath) {
  // Recorded before fsync, so a flush that fails still appears in the log.
  RecordFlush("file " + hostPath);
  return ::fsync(fd) == 0;
}

void SyncHostFolder(const std::string& dir) {
  const std::string folder = dir.empty() ? "." : dir;
  RecordFlush("folder " + folder);
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is skipped, and the fsync result is not reported.
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

}  // namespace files_detail

}  // namespace platform
