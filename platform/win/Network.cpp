/*
 * Answers questions about the host's name, addresses and adapters through Qt, and tests whether
 * another host replies to an ICMP echo. IcmpAvailable and IcmpEcho open their socket in the same
 * way and close it before returning. The sequence counter in IcmpEcho is the only state shared
 * between calls.
 */
#include "platform/win/Network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostInfo>
#include <QNetworkInterface>
#include <atomic>
#include <chrono>
#include <cstring>

namespace win {
namespace {

// An ICMP socket: the datagram kind when the system lets this user have one,
// else a raw one; -1 when neither.
int OpenIcmpSocket(bool* raw) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  *raw = false;
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    *raw = true;
  }
  return fd;
}

// The Internet checksum: 16-bit big-endian words are added, carries are folded back into the low
// half, and the sum is inverted. An echo request with id 0x1234 and sequence 1 adds 0x0800, 0x1234
// and 0x0001 to 0x1A35, which gives 0xE5CA.
quint16 Checksum(const unsigned char* data, size_t n) {
  quint32 sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += quint32(data[i]) << 8 | data[i + 1];
  // An odd last byte counts as the high half of a word whose low half is zero.
  if (n & 1) sum += quint32(data[n - 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return quint16(~sum);
}

}  // namespace

QString HostName() { return QHostInfo::localHostName(); }

QList<QHostAddress> HostIPv4Addresses() {
  QList<QHostAddress> result;
  const QString name = HostName();
  if (name.isEmpty()) return result;
  const QHostInfo info = QHostInfo::fromName(name);
  if (info.error() != QHostInfo::NoError) return result;
  for (const QHostAddress& a : info.addresses())
    if (a.protocol() == QAbstractSocket::IPv4Protocol) result << a;
  return result;
}

QList<Adapter> Adapters() {
  QList<Adapter> list;
  for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
    if (nif.flags() & QNetworkInterface::IsLoopBack) continue;
    Adapter a;
    a.name = nif.humanReadableName();
    a.mac = nif.hardwareAddress().toUpper();
    a.mac.replace(QLatin1Char(':'), QLatin1Char('-'));
    bool anyIp = false;
    for (const QNetworkAddressEntry& e : nif.addressEntries()) {
      anyIp = true;
      if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) a.ipv4 << e.ip().toString();
    }
    // Being up is not enough: an interface without an address of either family is not enabled.
    a.ipEnabled = anyIp && (nif.flags() & QNetworkInterface::IsUp);
    list << a;
  }
  return list;
}

bool IcmpAvailable() {
  bool raw = false;
  const int fd = OpenIcmpSocket(&raw);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool IcmpEcho(quint32 ipv4, int timeoutMs) {
  bool raw = false;
  const int fd = OpenIcmpSocket(&raw);
  if (fd < 0) return false;

  static std::atomic<quint16> sequence{1};
  // The counter is atomic, so calls running at the same time take different numbers; after 65535
  // it goes on from 0.
  const quint16 seq = sequence++;
  const quint16 id = quint16(::getpid());
  unsigned char packet[8] = {ICMP_ECHO, 0, 0, 0, 0, 0, 0, 0};
  packet[4] = quint8(id >> 8);
  packet[5] = quint8(id);
  packet[6] = quint8(seq >> 8);
  packet[7] = quint8(seq);
  // The checksum covers its own field, which must still be zero here and is filled in afterwards.
  const quint16 sum = Checksum(packet, sizeof packet);
  packet[2] = quint8(sum >> 8);
  packet[3] = quint8(sum);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(ipv4);
  bool answered = false;
  if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
      ssize_t(sizeof packet)) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so packets that do not match cannot prolong the wait, and a
    // steady clock ignores changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answered) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, int(left)) <= 0) break;
      unsigned char buf[1500];
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      const ssize_t n =
          ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
      // A failed receive does not end the test; the loop tries again while time is left.
      if (n <= 0) continue;
      const unsigned char* icmp = buf;
      ssize_t len = n;
      if (raw) {
        // A raw socket sees every ICMP packet, IP header first.
        const ssize_t ihl = (buf[0] & 0x0F) * 4;
        if (len < ihl + 8 || from.sin_addr.s_addr != to.sin_addr.s_addr) continue;
        icmp += ihl;
        len -= ihl;
      }
      // Other ICMP messages are passed over, such as the request itself when a raw socket sees it
      // on loopback.
      if (len < 8 || icmp[0] != ICMP_ECHOREPLY || icmp[1] != 0) continue;
      const quint16 gotSeq = quint16(icmp[6] << 8 | icmp[7]);
      const quint16 gotId = quint16(icmp[4] << 8 | icmp[5]);
      // The datagram kind sets its own identifier and only delivers replies to it.
      if (gotSeq == seq && (!raw || gotId == id)) answered = true;
    }
  }
  ::close(fd);
  return answered;
}

}  // namespace win
