// Messages: per-class handler tables with overrides, sending, posting (weakly held) and the
// application's pump and exception handling.
#include "platform/rtl/Application.h"
#include "platform/rtl/Component.h"

#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// The message numbers sit just above WM_USER, so DefaultHandler logs each unhandled one as its
// offset, e.g. "default 99" for WM_USER + 99; WM_FAIL + 10 has no constant of its own and is bound
// to WMAbort in TDerived's table.
constexpr unsigned WM_PING = WM_USER + 1;
constexpr unsigned WM_PONG = WM_USER + 2;
constexpr unsigned WM_FAIL = WM_USER + 3;
constexpr unsigned WM_CHAIN = WM_USER + 4;

// Records every handler call in Log, so the tests can check which handlers ran and in what order,
// while Result carries each handler's answer back to the sender.
class TBase : public TComponent {
  RYX_CLASS(TBase, TComponent)
public:
  QStringList Log;

  // Catches every message that no table along the class chain handles, and answers -1 so a sender
  // can tell it from a real result.
  void DefaultHandler(TMessage& msg) override {
    Log << QStringLiteral("default %1").arg(msg.Msg - WM_USER);
    msg.Result = -1;
  }

protected:
  // Answers WParam + LParam; for example, SendMessage(base, WM_PING, 3, 4) gives 7.
  void WMPing(TMessage& msg) {
    Log << "base ping";
    msg.Result = msg.WParam + msg.LParam;
  }
  void WMPong(TMessage& msg) {
    Log << "base pong";
    msg.Result = 2;
  }

private:
  // Builds TBase's handler table; On returns the map, so the bindings chain.
  static void Messages(TMessageMap<TBase>& m) {
    m.On(WM_PING, &TBase::WMPing).On(WM_PONG, &TBase::WMPong);
  }
};

// Overrides one handler and reaches the parent's from it; inherits the other.
class TDerived : public TBase {
  RYX_CLASS(TDerived, TBase)
protected:
  // Replaces TBase's ping handler in the table, then runs the parent's handler through
  // DispatchFrom and scales its result: with 1 and 2 the base answers 3, and this gives 30.
  void WMPing(TMessage& msg) {
    Log << "derived ping";
    DispatchFrom(inherited::StaticClass(), msg);
    msg.Result *= 10;
  }
  // The thrown Exception is expected to leave the handler and reach the application's OnException
  // callback with its message.
  void WMFail(TMessage&) { throw Exception(QStringLiteral("handler failed")); }
  // Abort raises EAbort, which the tests expect the application to swallow without reporting it.
  void WMAbort(TMessage&) { Abort(); }
  // Posts itself again with WParam - 1 until it reaches 0, so a start value of 2 produces three
  // deliveries, logged as 2, 1 and 0.
  void WMChain(TMessage& msg) {
    Log << QStringLiteral("chain %1").arg(msg.WParam);
    if (msg.WParam > 0) PostMessage(this, WM_CHAIN, msg.WParam - 1);
  }

private:
  static void Messages(TMessageMap<TDerived>& m) {
    m.On(WM_PING, &TDerived::WMPing)
        .On(WM_FAIL, &TDerived::WMFail)
        .On(WM_FAIL + 10, &TDerived::WMAbort)
        .On(WM_CHAIN, &TDerived::WMChain);
  }
};

// A class without its own table uses its parents'.
class TLeaf : public TDerived {
  RYX_CLASS(TLeaf, TDerived)
};

class MessagesTest : public ::testing::Test {
protected:
  // Drains messages left queued by earlier tests so that counts start at zero, then collects each
  // reported exception's what() text into Reported.
  void SetUp() override {
    DeliverPostedMessages();
    Application()->SetOnException(
        [this](TObject*, const std::exception& e) { Reported << QString::fromUtf8(e.what()); });
  }
  // Removes the callback, because the lambda captures this and would dangle after the fixture is
  // destroyed.
  void TearDown() override { Application()->SetOnException(nullptr); }

  QStringList Reported;
};

TEST_F(MessagesTest, SendMessageAnswersTheResult) {
  TComponentPtr<TBase> base(TComponent::Create<TBase>(nullptr));
  EXPECT_EQ(SendMessage(base.get(), WM_PING, 3, 4), 7);
  EXPECT_EQ(SendMessage(base.get(), WM_USER + 99), -1);
  // A null target is answered with 0 and logs nothing.
  EXPECT_EQ(SendMessage(nullptr, WM_PING), 0);
  EXPECT_EQ(base->Log, (QStringList{"base ping", "default 99"}));
}

TEST_F(MessagesTest, HandlersOverrideAlongTheClassChain) {
  TComponentPtr<TLeaf> leaf(TComponent::Create<TLeaf>(nullptr));
  // TLeaf has no table of its own, so ping reaches TDerived's override (1 + 2 = 3, times 10) and
  // pong reaches TBase's handler.
  EXPECT_EQ(leaf->Perform(WM_PING, 1, 2), 30);
  EXPECT_EQ(leaf->Perform(WM_PONG), 2);
  EXPECT_EQ(leaf->Log, (QStringList{"derived ping", "base ping", "base pong"}));
}

TEST_F(MessagesTest, PostedMessagesArriveInOrderWhenPumped) {
  TComponentPtr<TBase> base(TComponent::Create<TBase>(nullptr));
  PostMessage(base.get(), WM_PONG);
  PostMessage(base.get(), WM_PING, 1, 1);
  // Posting only queues the message; nothing runs until the queue is pumped.
  EXPECT_TRUE(base->Log.isEmpty());
  EXPECT_EQ(PostedMessageCount(), 2);
  Application()->ProcessMessages();
  EXPECT_EQ(base->Log, (QStringList{"base pong", "base ping"}));
  EXPECT_EQ(PostedMessageCount(), 0);
}

TEST_F(MessagesTest, MessageToAFreedComponentIsDropped) {
  TComponentPtr<TBase> kept(TComponent::Create<TBase>(nullptr));
  // freed is owned by kept, so freeing it early leaves kept alive; the message queued for freed is
  // dropped, and DeliverPostedMessages counts only the one it actually delivered.
  TBase* freed = TComponent::Create<TBase>(kept.get());
  PostMessage(freed, WM_PING);
  PostMessage(kept.get(), WM_PONG);
  freed->Free();
  EXPECT_EQ(DeliverPostedMessages(), 1);
  EXPECT_EQ(kept->Log, QStringList{"base pong"});
}

TEST_F(MessagesTest, MessagesPostedWhileDeliveringAreDeliveredToo) {
  TComponentPtr<TDerived> d(TComponent::Create<TDerived>(nullptr));
  PostMessage(d.get(), WM_CHAIN, 2);
  // The two messages that WMChain posts during delivery are delivered in the same call, so three
  // are counted.
  EXPECT_EQ(DeliverPostedMessages(), 3);
  EXPECT_EQ(d->Log, (QStringList{"chain 2", "chain 1", "chain 0"}));
}

TEST_F(MessagesTest, HandlerExceptionsGoToTheApplicationAndDeliveryGoesOn) {
  TComponentPtr<TDerived> d(TComponent::Create<TDerived>(nullptr));
  PostMessage(d.get(), WM_FAIL);
  PostMessage(d.get(), WM_FAIL + 10); // EAbort: silent
  PostMessage(d.get(), WM_PONG);
  // All three are delivered: the failing handlers neither stop the pump nor lose the message that
  // follows them.
  Application()->ProcessMessages();
  EXPECT_EQ(Reported, QStringList{"handler failed"});
  EXPECT_EQ(d->Log, QStringList{"base pong"});
}

TEST_F(MessagesTest, ProcessMessagesWorksWithAndWithoutAQtApplication) {
  // This test needs to start with no QCoreApplication; the one it creates later lives on the stack
  // and is destroyed when the test ends.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  TComponentPtr<TBase> base(TComponent::Create<TBase>(nullptr));
  PostMessage(base.get(), WM_PONG);
  Application()->ProcessMessages();
  EXPECT_EQ(base->Log.size(), 1);

  int argc = 1;
  char name[] = "MessagesTest";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  PostMessage(base.get(), WM_PONG);
  Application()->ProcessMessages();
  EXPECT_EQ(base->Log.size(), 2);
}

// A program that runs app.exec() (or any dialog's loop) and never pumps by hand still gets its
// posted messages, in order, and only once the sender's call has returned.
TEST_F(MessagesTest, AnyQtEventLoopDeliversPostedMessages) {
  int argc = 1;
  char name[] = "MessagesTest";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  TComponentPtr<TDerived> d(TComponent::Create<TDerived>(nullptr));
  PostMessage(d.get(), WM_PONG);
  PostMessage(d.get(), WM_CHAIN, 1);
  EXPECT_TRUE(d->Log.isEmpty()) << "nothing is delivered inside the sender's call";
  // Keeps running the Qt event loop until the pong and both chain entries are logged; nothing here
  // pumps the queue by hand.
  looptest::RunEventLoopUntil([&] { return d->Log.size() >= 3; });
  EXPECT_EQ(d->Log, (QStringList{"base pong", "chain 1", "chain 0"}));
  EXPECT_EQ(PostedMessageCount(), 0);
}

TEST(ApplicationTest, HandleExceptionWithoutHandlerKeepsGoing) {
  TApplication* app = Application();
  EXPECT_EQ(app, Application());
  app->SetTitle("Reports");
  EXPECT_EQ(app->Title(), QStringLiteral("Reports"));
  testing::internal::CaptureStderr();
  // With no OnException set, an Exception's message is written to stderr followed by a newline,
  // while EAbort writes nothing at all.
  app->HandleException(Exception(QStringLiteral("shown")));
  app->HandleException(EAbort());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
}

} // namespace
