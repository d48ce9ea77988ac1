/*
 * Runs a shell command in a child process and collects its output: three pipes carry standard
 * input, output and error, and one poll loop feeds the input while draining both outputs until
 * each reaches end of file. The child is reaped afterwards for its exit code.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zentil::testing {

ProgramRun RunCommand(const std::string& command, const std::string& input) {
  ProgramRun run;
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the original pipe ends out of the executed program; the dup2 copies onto 0, 1
  // and 2 stay open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes for " << command;
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails.
    _exit(127);
  }
  // The parent drops the child's ends so that read sees end of file once the child exits.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program that exits without reading its input must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  int to_child = in[1];
  // With no input the child sees end of file at once.
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  // Input and both outputs move together, so a full pipe never stalls either side.
  std::string* sinks[2] = {&run.out, &run.err};
  int sources[2] = {out[0], err[0]};
  while (sources[0] >= 0 || sources[1] >= 0) {
    // poll ignores negative descriptors, so closed streams drop out of the set without rebuilding
    // it.
    pollfd fds[3] = {{sources[0], POLLIN, 0}, {sources[1], POLLIN, 0}, {to_child, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(sources[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(sources[i]);
        sources[i] = -1;
      }
    }
    if (to_child >= 0 && fds[2].revents != 0) {
      ssize_t n = write(to_child, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A failed write, such as the child having closed its input, counts as all written so
      // writing stops.
      if (n < 0 && errno != EINTR) written = input.size();
      if (written == input.size()) {
        close(to_child);
        to_child = -1;
      }
    }
  }
  if (to_child >= 0) close(to_child);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal reports -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun RunZentilctl(const std::string& args, const std::string& input) {
  const char* program = std::getenv("ZENTILCTL");
  EXPECT_NE(program, nullptr) << "ZENTILCTL names the program under test";
  // When ZENTILCTL is unset the failure is recorded and the plain name is tried on the shell's
  // PATH.
  return RunCommand(std::string(program != nullptr ? program : "zentilctl") + " " + args, input);
}

}  // namespace zentil::testing
