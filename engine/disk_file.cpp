/*
 * Wraps a Win32 file handle as a Stream. Open creates the handle and then records the file's full
 * path and the offset of its file-name part; Close gives all of that back, so the path accessors
 * only mean something between the two. Read and Write succeed only when every byte moved, while
 * ReadSome and WriteSome report the count that moved and succeed when any did. Seeks, positions
 * and sizes use the 32-bit forms of the file-pointer calls.
 */
#include "engine/disk_file.h"

#include "platform/win32/files.h"

DiskFile::DiskFile() : handle_(INVALID_HANDLE_VALUE), filePart_(0), hasFilePart_(false), open_(0) {}

DiskFile::~DiskFile() {
  if (open_) DiskFile::Close();
}

bool DiskFile::Open(const char* name, DWORD access, DWORD disposition, DWORD share) {
  // Reopening must not leak the handle that is open now.
  if (open_ || handle_ != INVALID_HANDLE_VALUE) DiskFile::Close();
  HANDLE h = CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  open_ = 1;
  // Asks for the size first; the answer may grow between the two calls when
  // another thread changes the working directory, so ask again until it fits.
  std::string path;
  char* part = nullptr;
  DWORD n = GetFullPathNameA(name, 0, nullptr, nullptr);
  while (n != 0) {
    path.assign(n, '\0');
    DWORD got = GetFullPathNameA(name, n, path.data(), &part);
    // A result below the buffer size is the path's length without its terminator, which means
    // success; any other result is the larger size now needed, and the loop tries again with it.
    if (got < n) {
      n = got;
      break;
    }
    n = got;
  }
  if (n == 0) {
    // A path that cannot be resolved fails the whole open and closes the handle that was just
    // made.
    DiskFile::Close();
    return false;
  }
  hasFilePart_ = part != nullptr;
  // An offset rather than a pointer, so it stays right after path is moved into fullPath_: for
  // C:\GAME\DATA\UI.BBF it is 13, and FilePart() reads UI.BBF.
  filePart_ = part ? static_cast<std::size_t>(part - path.data()) : 0;
  // Drops the extra room that GetFullPathNameA needed for its terminator.
  path.resize(n);
  fullPath_ = std::move(path);
  return true;
}

bool DiskFile::IsOpen() const { return open_ != 0; }

bool DiskFile::Close() {
  bool ok = false;
  // Returns false when there was no handle to close; every field is reset either way.
  if (handle_ != INVALID_HANDLE_VALUE) ok = CloseHandle(handle_) != FALSE;
  handle_ = INVALID_HANDLE_VALUE;
  fullPath_.clear();
  filePart_ = 0;
  hasFilePart_ = false;
  open_ = 0;
  return ok;
}

bool DiskFile::Flush() { return open_ && FlushFileBuffers(handle_) != FALSE; }

bool DiskFile::SeekToStart() { return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER; }

bool DiskFile::SeekToEnd() { return SetFilePointer(handle_, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER; }

bool DiskFile::SeekRelative(int delta) {
  DWORD old = SetFilePointer(handle_, 0, nullptr, FILE_CURRENT);
  if (old == INVALID_SET_FILE_POINTER) return false;
  DWORD now = SetFilePointer(handle_, delta, nullptr, FILE_CURRENT);
  // True only when the pointer moved by exactly delta, checked in wrapping 32-bit arithmetic: from
  // 100 with a delta of -20 it must read 80.
  return now != INVALID_SET_FILE_POINTER && now == old + static_cast<DWORD>(delta);
}

bool DiskFile::Seek(int position) {
  DWORD now = SetFilePointer(handle_, position, nullptr, FILE_BEGIN);
  return now != INVALID_SET_FILE_POINTER && now == static_cast<DWORD>(position);
}

int DiskFile::Tell() const { return static_cast<int>(SetFilePointer(handle_, 0, nullptr, FILE_CURRENT)); }

int DiskFile::Size() const { return static_cast<int>(GetFileSize(handle_, nullptr)); }

bool DiskFile::Read(void* buf, int n) {
  if (n < 0) return false;
  DWORD got = 0;
  // All or nothing: a read that stops early, as at the end of the file, counts as a failure.
  return ReadFile(handle_, buf, static_cast<DWORD>(n), &got, nullptr) && got == static_cast<DWORD>(n);
}

bool DiskFile::ReadSome(void* buf, int* n) {
  if (!n || *n < 0) return false;
  int wanted = *n;
  DWORD got = 0;
  BOOL ok = ReadFile(handle_, buf, static_cast<DWORD>(wanted), &got, nullptr);
  *n = static_cast<int>(got);
  // Zero bytes from a nonzero request, as at the end of the file, counts as a failure.
  return ok && (got > 0 || wanted == 0);
}

bool DiskFile::Write(const void* buf, int n) {
  if (n < 0) return false;
  DWORD put = 0;
  return WriteFile(handle_, buf, static_cast<DWORD>(n), &put, nullptr) && put == static_cast<DWORD>(n);
}

bool DiskFile::WriteSome(const void* buf, int* n) {
  if (!n || *n < 0) return false;
  int wanted = *n;
  DWORD put = 0;
  BOOL ok = WriteFile(handle_, buf, static_cast<DWORD>(wanted), &put, nullptr);
  *n = static_cast<int>(put);
  // In the same way, writing nothing when something was asked counts as a failure.
  return ok && (put > 0 || wanted == 0);
}
