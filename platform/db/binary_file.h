#pragma once
// A table, memo or index file opened for positioned reads and writes, with
// fcntl byte-range locks. Every write of the engine goes through here, so a
// test can make writes fail (a full disk) at a chosen point.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quenlo::platform::db {

class BinaryFile {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };

  // Raises DbError naming the path when the file can't be opened.
  BinaryFile(const std::string& path, Mode mode);
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  const std::string& Path() const { return path_; }
  bool Writable() const { return mode_ != Mode::ReadOnly; }
  std::uint64_t Size() const;

  // Reads exactly `size` bytes at `offset`; DbError when the file is shorter.
  void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
  // Reads up to `size` bytes; returns how many were read.
  std::size_t ReadSomeAt(std::uint64_t offset, void* buffer, std::size_t size) const;
  // Writes all bytes or raises DbError.
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  void Truncate(std::uint64_t size);
  void Sync();

  // Advisory byte-range locks (fcntl F_SETLKW). Raise DbError on failure.
  void LockRange(std::uint64_t offset, std::uint64_t length, bool exclusive = true);
  void UnlockRange(std::uint64_t offset, std::uint64_t length);

  // Test hook: when set, it is asked before every write (path, offset, size)
  // and a false answer makes that write fail as a full disk would.
  using WriteGate = std::function<bool(const std::string& path, std::uint64_t offset, std::size_t size)>;
  static void SetWriteGate(WriteGate gate);

 private:
  std::string path_;
  Mode mode_;
  int fd_ = -1;
};

// Holds a byte-range lock for a scope.
class RangeLock {
 public:
  RangeLock(BinaryFile& file, std::uint64_t offset, std::uint64_t length)
      : file_(file), offset_(offset), length_(length) {
    file_.LockRange(offset_, length_);
  }
  ~RangeLock() {
    try {
      file_.UnlockRange(offset_, length_);
    } catch (...) {
    }
  }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

 private:
  BinaryFile& file_;
  std::uint64_t offset_, length_;
};

}  // namespace quenlo::platform::db
