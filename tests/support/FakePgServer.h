// A fake PostgreSQL server (on 127.0.0.1 unless told another address) for tests of what a client
// sends: it either never accepts a connection (Silent) or answers each client's startup message
// with one authentication request (the password in clear text, MD5 or SCRAM-SHA-256) and keeps
// every byte it is sent until the client stops. One that goes silent after the login
// (SilentAfterLogin) lets each client in without a password, says it is ready for queries and
// then never answers again, keeping the connection open until the client closes it. It declines
// SSL and GSS encryption ('N'), so that what arrives can be read.
#pragma once

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>

namespace pgtest {

class TFakePgServer {
public:
  enum TKind { Silent, AsksForCleartext, AsksForMd5, AsksForScram, SilentAfterLogin };

  // Listens on Address ("127.0.0.1", "::1") at Port (0: a free port of the system's choice).
  explicit TFakePgServer(TKind Kind, const char* Address = "127.0.0.1", int Port = 0);
  ~TFakePgServer();
  TFakePgServer(const TFakePgServer&) = delete;
  TFakePgServer& operator=(const TFakePgServer&) = delete;

  // 0 when the server could not listen where it was told.
  int Port() const { return FPort; }
  // Ends the serving; what the clients sent is read after this.
  void Stop();
  // Every byte the clients sent, connections one after the other.
  QByteArray Received() const;
  // Clients that sent a startup message, and answers to the authentication request (a password
  // message: the password itself, its MD5 digest or the start of a SCRAM exchange).
  int Startups() const { return FStartups; }
  // Connections accepted (a Silent server accepts none).
  int Connections() const { return FConnections; }
  int PasswordMessages() const { return FPasswordMessages; }
  // How long the last client let in by a server silent after the login waited, from the login to
  // its closing the connection, in milliseconds; -1 while none has closed one.
  int WaitedMs() const { return FWaitedMs; }

private:
  void Serve();
  void Answer(int Client);

  TKind FKind;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FStartups{0};
  std::atomic<int> FConnections{0};
  std::atomic<int> FPasswordMessages{0};
  std::atomic<int> FWaitedMs{-1};
  std::thread FThread;
  mutable std::mutex FLock;
  QByteArray FReceived;
};

// A TCP port of 127.0.0.1 on which nothing listens.
int ClosedPort();

} // namespace pgtest
