/*
 * Wraps a POSIX file descriptor for positioned reads and writes with pread and pwrite, fcntl
 * byte-range locks, size changes and syncing. Errors become DbError with the path and the errno
 * text. A process-wide write gate, guarded by a mutex, is consulted before each write, so a test
 * can make chosen writes fail.
 */
#include "platform/db/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
namespace {
std::mutex g_gateMutex;
BinaryFile::WriteGate g_gate;

std::string ErrnoText() { return std::strerror(errno); }
}  // namespace

BinaryFile::BinaryFile(const std::string& path, Mode mode) : path_(path), mode_(mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::ReadOnly: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    // Create empties an existing file; new files get mode 0644 before the umask.
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) throw DbError("Não foi possível abrir o arquivo " + path + ": " + ErrnoText());
}

BinaryFile::~BinaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t BinaryFile::Size() const {
  struct stat st{};
  if (::fstat(fd_, &st) != 0) throw DbError("Falha ao ler o tamanho de " + path_ + ": " + ErrnoText());
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t BinaryFile::ReadSomeAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < size) {
    // Each pass reads at offset + done, so short reads continue where they stopped; EINTR retries.
    const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DbError("Falha de leitura em " + path_ + ": " + ErrnoText());
    }
    // End of file stops the loop; the count returned may then be below size.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void BinaryFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (ReadSomeAt(offset, buffer, size) != size)
    throw DbError("Arquivo truncado: " + path_ + " (leitura de " + std::to_string(size) +
                  " bytes na posição " + std::to_string(offset) + ")");
}

void BinaryFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (mode_ == Mode::ReadOnly) throw DbError("Arquivo aberto somente para leitura: " + path_);
  {
    // The gate is called under the mutex, so it never runs while SetWriteGate swaps it.
    std::lock_guard<std::mutex> lock(g_gateMutex);
    if (g_gate && !g_gate(path_, offset, size))
      throw DbError("Falha de gravação em " + path_ + ": No space left on device");
  }
  std::size_t done = 0;
  const auto* in = static_cast<const char*>(data);
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DbError("Falha de gravação em " + path_ + ": " + ErrnoText());
    }
    done += static_cast<std::size_t>(n);
  }
}

void BinaryFile::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    throw DbError("Falha ao ajustar o tamanho de " + path_ + ": " + ErrnoText());
}

void BinaryFile::Sync() { ::fdatasync(fd_); }

void BinaryFile::LockRange(std::uint64_t offset, std::uint64_t length, bool exclusive) {
  struct flock fl{};
  // fcntl needs a descriptor open for writing to take a write lock, so a read-only file gets a
  // shared lock instead.
  fl.l_type = static_cast<short>((exclusive && mode_ != Mode::ReadOnly) ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  // A length of 0 locks from offset to the end of the file, however far it grows.
  fl.l_len = static_cast<off_t>(length);
  // F_SETLKW waits until the range is free; only interruption by a signal retries.
  while (::fcntl(fd_, F_SETLKW, &fl) != 0) {
    if (errno == EINTR) continue;
    throw DbError("Não foi possível travar " + path_ + ": " + ErrnoText());
  }
}

void BinaryFile::UnlockRange(std::uint64_t offset, std::uint64_t length) {
  struct flock fl{};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  ::fcntl(fd_, F_SETLK, &fl);
}

void BinaryFile::SetWriteGate(WriteGate gate) {
  std::lock_guard<std::mutex> lock(g_gateMutex);
  g_gate = std::move(gate);
}

}  // namespace quenlo::platform::db
