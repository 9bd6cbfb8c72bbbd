#!/usr/bin/env bash
# Runs a command inside network and mount namespaces of its own, where test names resolve without
# touching the machine's /etc/hosts and nothing leaves the machine. Usage:
#   tests/support/private-network.sh COMMAND [ARGS...]
# Inside:
#   origin.test, other.test, stranger.test  127.0.0.1
#   v6dead.test, v6dead.local  2001:db8::dead (never answers) first, then 127.0.0.1
#   v4dead.test, v4dead.local  198.51.100.7 (never answers) first, then ::1
#   v4pair.test                198.51.100.7 (never answers) first, then 127.0.0.1
# (A printer takes only localhost or a .local name in the Host field of a request over loopback.)
# Packets to 2001:db8::/32 and 198.51.100.0/24 go out of an interface where nothing ever answers
# them: a connection attempt there is a SYN that stays unanswered, not a refusal.
# 203.0.113.0/24 has an unreachable route: a connection attempt there fails at once with
# EHOSTUNREACH ("No route to host"), as when a router reports the host unreachable.
# ORVIO_PRIVATE_NETWORK=1 is set for the command.
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

if [ -z "${ORVIO_PRIVATE_NETWORK_INNER:-}" ]; then
  for tool in unshare ip mount getent; do
    command -v "$tool" >/dev/null || { echo "private-network: $tool is not installed" >&2; exit 1; }
  done
  map=()
  [ "$(id -u)" -eq 0 ] || map=(--map-root-user)
  # Mounts made inside stay inside (unshare makes the new mount namespace's propagation private).
  ORVIO_PRIVATE_NETWORK_INNER=1 exec unshare --mount --net "${map[@]}" -- "$0" "$@"
fi
unset ORVIO_PRIVATE_NETWORK_INNER

fail() {
  echo "private-network: $*" >&2
  exit 1
}

ip link set lo up

# The interface where packets are dropped unanswered. A dummy interface drops what it is given; where
# the kernel has no dummy links, one end of a veth pair without ARP: its frames reach the other end
# addressed to a hardware address that is not the other end's, which drops them.
if ip link add orviodead type dummy 2>/dev/null; then
  :
else
  ip link add orviodead type veth peer name orviodeadpeer || fail "cannot make an interface"
  ip link set orviodead arp off
  ip link set orviodeadpeer up
fi
ip link set orviodead up
# Source addresses of their own, so that the resolver's reachability check sees a route for each.
ip addr add 198.51.100.2/32 dev orviodead
ip -6 addr add 2001:db8:1::2/128 dev orviodead nodad
ip route add 198.51.100.0/24 dev orviodead
ip -6 route add 2001:db8::/32 dev orviodead
ip route add unreachable 203.0.113.0/24

# The files that replace the system's, on a small file system of this namespace alone; the folder
# it was mounted on is gone again before the command starts (the bind mounts keep the files).
base="${XDG_RUNTIME_DIR:-${HOME:-/root}/.cache}"
mkdir -p "$base"
scratch=$(mktemp -d "$base/orvio-net-XXXXXX")
trap 'umount "$scratch" 2>/dev/null; rmdir "$scratch" 2>/dev/null' EXIT
mount -t tmpfs -o size=64k,mode=0755 orvio-private-network "$scratch"
cat >"$scratch/hosts" <<'EOF'
127.0.0.1 localhost
::1 localhost ip6-localhost ip6-loopback
127.0.0.1 origin.test
127.0.0.1 other.test
127.0.0.1 stranger.test
2001:db8::dead v6dead.test v6dead.local
127.0.0.1 v6dead.test v6dead.local
198.51.100.7 v4dead.test v4dead.local
::1 v4dead.test v4dead.local
198.51.100.7 v4pair.test
127.0.0.1 v4pair.test
EOF
# The default order puts ::1 before every IPv4 address; the unanswering IPv4 range goes first here so
# that the v4dead names are tried there first, and before loopback for v4pair.test. The rest is the
# default table.
cat >"$scratch/gai.conf" <<'EOF'
precedence ::1/128 50
precedence ::/0 40
precedence 2002::/16 30
precedence ::/96 20
precedence ::ffff:0:0/96 10
precedence ::ffff:198.51.100.0/120 60
EOF
chmod 0644 "$scratch"/*
for file in hosts gai.conf; do
  [ -e "/etc/$file" ] || fail "/etc/$file is missing: there is nothing to mount over"
  mount --bind "$scratch/$file" "/etc/$file"
done
umount "$scratch" 2>/dev/null || umount -l "$scratch"
rmdir "$scratch"
trap - EXIT

# The resolver must give each dead address first, else the tests would not try it at all.
first() { getent ahosts "$1" | awk '{ print $1; exit }'; }
[ "$(first origin.test)" = 127.0.0.1 ] || fail "origin.test does not resolve to 127.0.0.1"
for name in v6dead.test v6dead.local; do
  [ "$(first $name)" = 2001:db8::dead ] || fail "$name gives $(first $name) first"
done
for name in v4dead.test v4dead.local v4pair.test; do
  [ "$(first $name)" = 198.51.100.7 ] || fail "$name gives $(first $name) first"
done
[ "$(getent ahosts v4pair.test | awk '$2 == "STREAM" { print $1 }' | paste -sd ' ')" = "198.51.100.7 127.0.0.1" ] \
  || fail "v4pair.test does not give 198.51.100.7, then 127.0.0.1"
# The kernel must refuse a route to the unreachable range, not send anything there.
if ip route get 203.0.113.5 >/dev/null 2>&1; then
  fail "203.0.113.5 has a route"
fi

export ORVIO_PRIVATE_NETWORK=1
exec "$@"
