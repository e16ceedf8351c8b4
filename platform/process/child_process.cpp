/*
 * Runs a program with posix_spawn and collects everything it writes to standard output and
 * standard error. A pipe is made with close-on-exec ends, spawn file actions copy the write end
 * onto the child's descriptors 1 and 2, and the parent then closes its own write end so reading
 * ends at end of file once the child's copies close. Descriptor and SpawnActions release the pipe
 * and the actions on every exit path, exceptions included. Once the child is started it is waited
 * for before any read error is raised.
 */
#include "platform/process/child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quenlo::platform {

namespace {

// The code is a positive errno value, as both errno and the posix_spawn functions give it.
[[noreturn]] void RaiseSystemError(int code) { throw ProcessError(std::strerror(code)); }

// Closes a descriptor once, whatever path leaves the function.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Resetting to -1 makes a second Close, and the destructor after it, do nothing.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class SpawnActions {
 public:
  // Failing init throws from the constructor, so the destructor never destroys uninitialised
  // actions.
  SpawnActions() {
    if (int rc = posix_spawn_file_actions_init(&actions_); rc != 0) RaiseSystemError(rc);
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ProcessOutput RunCapturingOutput(const std::vector<std::string>& arguments,
                                 const std::string& workingFolder) {
  ProcessOutput result;
  // An empty list names no program to start and is reported as EINVAL.
  if (arguments.empty()) RaiseSystemError(EINVAL);

  int ends[2];
  // Both ends close on exec: the child only keeps the copies made onto its
  // standard output and error, so the pipe breaks as soon as it ends.
  if (::pipe2(ends, O_CLOEXEC) != 0) RaiseSystemError(errno);
  Descriptor readEnd(ends[0]);
  Descriptor writeEnd(ends[1]);

  SpawnActions actions;
  int rc = posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDERR_FILENO);
  // addchdir_np is a non-standard extension; the child changes folder before the program is
  // loaded.
  if (rc == 0 && !workingFolder.empty())
    rc = posix_spawn_file_actions_addchdir_np(actions.Get(), workingFolder.c_str());
  if (rc != 0) RaiseSystemError(rc);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The cast only fits posix_spawn's non-const argv type; the pointers stay valid because
  // `arguments` outlives the call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn, not posix_spawnp, so arguments[0] is not searched for in PATH; the child gets
  // this process's environment.
  rc = ::posix_spawn(&child, arguments[0].c_str(), actions.Get(), nullptr, argv.data(), environ);
  if (rc != 0) RaiseSystemError(rc);
  // While this end stays open here, read would never see end of file.
  writeEnd.Close();

  int readError = 0;
  char chunk[4096];
  for (;;) {
    // A read interrupted by a signal is retried; any other error is kept and raised only after the
    // child is reaped.
    const ssize_t got = ::read(readEnd.Get(), chunk, sizeof chunk);
    if (got > 0) {
      result.output.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      readError = errno;
      break;
    }
  }
  readEnd.Close();

  // Always reap the child, also after a read failure, so no zombie is left.
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (readError != 0) RaiseSystemError(readError);
  if (waited < 0) RaiseSystemError(errno);

  if (WIFEXITED(status)) {
    result.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    // A child killed by SIGKILL (9) reports 137, as shells show it.
    result.exitCode = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  }
  return result;
}

}  // namespace quenlo::platform
