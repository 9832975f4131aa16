#pragma once
// The host on the network: its name, the IPv4 addresses of that name, its
// network adapters, and an ICMP echo test.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace win {

// The host name ("" when it cannot be read).
QString HostName();

// The IPv4 addresses that the host name resolves to, in the resolver's order.
QList<QHostAddress> HostIPv4Addresses();

struct Adapter {
  QString name;
  // The hardware address with "-" between the bytes ("00-1A-2B-3C-4D-5E");
  // "" for an adapter that has none.
  QString mac;
  // IPv4 addresses in dotted form.
  QStringList ipv4;
  // The adapter is up and has at least one IP address (IPv4 or IPv6).
  bool ipEnabled = false;
};

// The adapters other than loopback, in the system's order.
QList<Adapter> Adapters();

// Sends one ICMP echo request without payload to `ipv4` (host byte order) and
// waits up to `timeoutMs` for the matching echo reply. Uses an unprivileged
// ICMP socket where the system allows one, else a raw socket (root); false when
// neither can be had, on a time-out, or on an error.
bool IcmpEcho(quint32 ipv4, int timeoutMs);

// Whether this process can send ICMP echo requests at all.
bool IcmpAvailable();

}  // namespace win
