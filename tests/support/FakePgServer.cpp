// The fake PostgreSQL server: the startup and authentication messages of the server's protocol
// (version 3), enough for a client to send what it would send a real server.
#include "FakePgServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pgtest {

namespace {

// The requests a client may send before its startup message, each answered 'N' (not supported).
constexpr char SslRequest[] = {0, 0, 0, 8, 4, char(0xd2), 22, 47};
constexpr char GssRequest[] = {0, 0, 0, 8, 4, char(0xd2), 22, 48};
// AuthenticationCleartextPassword, AuthenticationMD5Password (with its salt) and
// AuthenticationSASL offering SCRAM-SHA-256.
constexpr char CleartextRequest[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
constexpr char Md5Request[] = {'R', 0, 0, 0, 12, 0, 0, 0, 5, 1, 2, 3, 4};
constexpr char ScramRequest[] = "R\0\0\0\x17\0\0\0\x0aSCRAM-SHA-256\0";
constexpr int ScramRequestSize = 24;
// AuthenticationOk, BackendKeyData (process 1, key 2) and ReadyForQuery (idle): a login.
constexpr char LoggedIn[] = {'R', 0, 0, 0, 8, 0, 0, 0, 0,   'K', 0, 0, 0, 12,
                             0,   0, 0, 1, 0, 0, 0, 2, 'Z', 0,   0, 0, 5, 'I'};
// How often a silent connection looks whether the server stops, in milliseconds.
constexpr int StopLookMs = 100;
// How long a client may stay silent before the connection is closed, in milliseconds.
constexpr int SilenceMs = 1000;

// What arrives on Fd within SilenceMs of silence; empty when the client closed or stayed silent.
QByteArray ReadSome(int Fd) {
  pollfd p{Fd, POLLIN, 0};
  if (::poll(&p, 1, SilenceMs) != 1) return {};
  char buffer[4096];
  const ssize_t n = ::recv(Fd, buffer, sizeof buffer, 0);
  return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

} // namespace

TFakePgServer::TFakePgServer(TKind Kind, const char* Address, int Port) : FKind(Kind) {
  sockaddr_storage address{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (::inet_pton(AF_INET, Address, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(std::uint16_t(Port));
    size = sizeof *v4;
  } else if (::inet_pton(AF_INET6, Address, &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(std::uint16_t(Port));
    size = sizeof *v6;
  } else {
    return;
  }
  FSocket = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(FSocket, 8) != 0 ||
      ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return;
  FPort = ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  if (FKind != Silent) FThread = std::thread([this] { Serve(); });
}

TFakePgServer::~TFakePgServer() {
  Stop();
  if (FSocket >= 0) ::close(FSocket);
}

void TFakePgServer::Stop() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
}

QByteArray TFakePgServer::Received() const {
  const std::lock_guard<std::mutex> lock(FLock);
  return FReceived;
}

void TFakePgServer::Serve() {
  while (!FStop) {
    pollfd p{FSocket, POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    const int client = ::accept(FSocket, nullptr, nullptr);
    if (client < 0) continue;
    ++FConnections;
    Answer(client);
    ::close(client);
  }
}

void TFakePgServer::Answer(int Client) {
  const auto keep = [this](const QByteArray& Bytes) {
    const std::lock_guard<std::mutex> lock(FLock);
    FReceived += Bytes;
  };
  QByteArray first = ReadSome(Client);
  while (first == QByteArray(SslRequest, sizeof SslRequest) ||
         first == QByteArray(GssRequest, sizeof GssRequest)) {
    ::send(Client, "N", 1, MSG_NOSIGNAL);
    first = ReadSome(Client);
  }
  if (first.isEmpty()) return;
  keep(first);
  ++FStartups;
  switch (FKind) {
  case AsksForCleartext:
    ::send(Client, CleartextRequest, sizeof CleartextRequest, MSG_NOSIGNAL);
    break;
  case AsksForMd5:
    ::send(Client, Md5Request, sizeof Md5Request, MSG_NOSIGNAL);
    break;
  case AsksForScram:
  case Silent:
    ::send(Client, ScramRequest, ScramRequestSize, MSG_NOSIGNAL);
    break;
  case SilentAfterLogin: {
    ::send(Client, LoggedIn, sizeof LoggedIn, MSG_NOSIGNAL);
    const auto loggedIn = std::chrono::steady_clock::now();
    // Whatever the client asks now stays unanswered, however long it waits; a client that
    // closed is seen before the server stops.
    for (;;) {
      pollfd p{Client, POLLIN, 0};
      if (::poll(&p, 1, StopLookMs) != 1) {
        if (FStop) return;
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::recv(Client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        FWaitedMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - loggedIn)
                            .count());
        return;
      }
      keep(QByteArray(buffer, int(n)));
    }
  }
  }
  for (QByteArray more = ReadSome(Client); !more.isEmpty(); more = ReadSome(Client)) {
    if (more.startsWith('p')) ++FPasswordMessages;
    keep(more);
  }
}

int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

} // namespace pgtest
