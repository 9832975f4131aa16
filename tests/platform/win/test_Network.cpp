#include <gtest/gtest.h>

#include "platform/win/Network.h"

using namespace win;

namespace {

// Only this machine's loopback address is ever sent to.
TEST(IcmpEcho, TheLoopbackAddressAnswers) {
  if (!IcmpAvailable()) GTEST_SKIP() << "no ICMP socket for this user";
  EXPECT_TRUE(IcmpEcho(0x7F000001u, 500));
  EXPECT_TRUE(IcmpEcho(0x7F000001u, 500));  // a second echo matches its own reply
}

TEST(Host, HasANameAndNoLoopbackAdapter) {
  EXPECT_FALSE(HostName().isEmpty());
  for (const Adapter& a : Adapters()) {
    EXPECT_FALSE(a.ipv4.contains(QStringLiteral("127.0.0.1"))) << a.name.toStdString();
    EXPECT_FALSE(a.mac.contains(QLatin1Char(':'))) << a.mac.toStdString();
  }
}

}  // namespace
