// Peers for the rotator tests, on loopback ports: a fake rotctld that
// answers each command line as the test says, a port that accepts
// connections and never answers, one that never completes a connection, the real rotctld with its dummy rotator
// started as a child process, and a short raw conversation with a daemon.
// Nothing here needs GoogleTest.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A listening TCP socket on 127.0.0.1 and a port the system chose; fd < 0
// when it could not be made.
inline int ListenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// Connects to 127.0.0.1:port; -1 when nothing listens.
inline int ConnectToLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<unsigned short>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends text to the daemon on port and reads its answer up to the given
// number of lines (or 2 s of silence); empty when nothing listens.
inline std::string Converse(int port, const std::string& text, int lines) {
  const int fd = ConnectToLoopback(port);
  if (fd < 0) return "";
  std::string answer;
  if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
    int seen = 0;
    while (seen < lines) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      char c;
      if (recv(fd, &c, 1, 0) != 1) break;
      answer += c;
      if (c == '\n') ++seen;
    }
  }
  close(fd);
  return answer;
}

// The azimuth the daemon on port reports for "p"; false when it gives
// none.
inline bool AzimuthOf(int port, double& azimuth) {
  const std::string answer = Converse(port, "p\n", 2);
  if (answer.empty() || answer.rfind("RPRT", 0) == 0) return false;
  azimuth = std::stod(answer);
  return true;
}

// The end of an answer of FakeRotctld's handler after which the connection
// is closed.
inline const std::string FakeClose = "<close>";

// A fake rotctld: each command line it receives goes to the handler, whose
// return value is sent back as it is (line ends included; empty: nothing;
// ending in FakeClose: what comes before it, then the connection closed).  One connection at a time, served
// by a thread of its own until the object goes.
class FakeRotctld {
 public:
  using Handler = std::function<std::string(const std::string& command)>;
  explicit FakeRotctld(Handler handler) : handler_(std::move(handler)) {
    listener_ = ListenOnLoopback(port_);
    if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~FakeRotctld() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  FakeRotctld(const FakeRotctld&) = delete;
  FakeRotctld& operator=(const FakeRotctld&) = delete;

  bool Listening() const { return listener_ >= 0; }
  int Port() const { return port_; }
  // Every command line received so far, without its line end.
  std::vector<std::string> Commands() const {
    std::lock_guard<std::mutex> hold(lock_);
    return commands_;
  }

 private:
  // Polls in short slices, so that the destructor is never kept waiting.
  bool Ready(int fd) const {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 50) > 0;
  }
  void Serve() {
    while (!done_) {
      if (!Ready(listener_)) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string pending;
      bool open = true;
      while (open && !done_) {
        if (!Ready(fd)) continue;
        char block[256];
        const ssize_t n = recv(fd, block, sizeof block, 0);
        if (n <= 0) break;
        pending.append(block, static_cast<std::size_t>(n));
        for (std::size_t end; open && (end = pending.find('\n')) != std::string::npos;) {
          const std::string command = pending.substr(0, end);
          pending.erase(0, end + 1);
          {
            std::lock_guard<std::mutex> hold(lock_);
            commands_.push_back(command);
          }
          std::string answer = handler_(command);
          if (answer.size() >= FakeClose.size() &&
              answer.compare(answer.size() - FakeClose.size(), FakeClose.size(), FakeClose) == 0) {
            answer.resize(answer.size() - FakeClose.size());
            open = false;
          }
          if (!answer.empty()) send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
      }
      close(fd);
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> done_{false};
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> commands_;
};

// A port that accepts connections (the system completes them) and never
// answers: a listening socket nobody reads.
class SilentPort {
 public:
  SilentPort() { fd_ = ListenOnLoopback(port_); }
  ~SilentPort() {
    if (fd_ >= 0) close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  bool Listening() const { return fd_ >= 0; }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port whose queue of connections is full, so that the system drops
// further attempts unanswered, as a host that is down does: a listener
// with the shortest queue and a few connections it never accepts.
class FullQueuePort {
 public:
  FullQueuePort() {
    fd_ = ListenOnLoopback(port_);
    if (fd_ < 0 || listen(fd_, 0) != 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port_));
    for (int i = 0; i < 4; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) continue;
      connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      waiting_.push_back(fd);
    }
    // Time for the queued handshakes to complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ~FullQueuePort() {
    for (const int fd : waiting_) close(fd);
    if (fd_ >= 0) close(fd_);
  }
  FullQueuePort(const FullQueuePort&) = delete;
  FullQueuePort& operator=(const FullQueuePort&) = delete;
  bool Listening() const { return fd_ >= 0; }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> waiting_;
};

// A port on which nothing listens (one the system gave and took back).
inline int FreePort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

// The real rotctld with the dummy rotator (model 1) on a free loopback
// port, its azimuth range set with -C, its log (-vvvv: every command it
// carries out) in logPath.  Stopped with SIGTERM by the destructor.
class RealRotctld {
 public:
  RealRotctld(const std::string& program, const std::string& range, const std::string& logPath) {
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      port_ = FreePort();
      const std::string portText = std::to_string(port_);
      const pid_t pid = fork();
      if (pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log >= 0) {
          dup2(log, STDOUT_FILENO);
          dup2(log, STDERR_FILENO);
        }
        execl(program.c_str(), program.c_str(), "-m", "1", "-T", "127.0.0.1", "-t", portText.c_str(), "-C",
              range.c_str(), "-vvvv", static_cast<char*>(nullptr));
        _exit(127);
      }
      if (pid < 0) return;
      // Ready when it accepts a connection; gone when its port was taken.
      for (int wait = 0; wait < 100; ++wait) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        const int fd = ConnectToLoopback(port_);
        if (fd >= 0) {
          close(fd);
          pid_ = pid;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (pid_ <= 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  ~RealRotctld() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  RealRotctld(const RealRotctld&) = delete;
  RealRotctld& operator=(const RealRotctld&) = delete;

  bool Started() const { return pid_ > 0; }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};
