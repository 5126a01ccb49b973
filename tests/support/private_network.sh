#!/bin/sh
# private_network.sh PROGRAM [ARGS...]: runs a test program in a network
# namespace of its own with only the loopback device, up, so the servers its
# tests stand up (the update stub on port 80 among them) never meet another
# program's sockets, and a program on the machine that holds port 80 does
# not fail them. As root the namespace is made directly, otherwise inside a
# user namespace of the caller's own (unshare -r), where the kernel allows
# that. The X display is still reached through its file socket in
# /tmp/.X11-unix. Where no namespace can be made, the program runs in the
# shared one, and the ctest resource lock that these tests share keeps them
# apart from one another.
if [ "$(id -u)" = 0 ]; then
  flags=-n
else
  flags=-rn
fi
up='PATH=$PATH:/usr/sbin:/sbin; ip link set lo up'
if unshare $flags sh -c "$up" 2>/dev/null; then
  exec unshare $flags sh -c "$up"' && exec "$@"' private_network "$@"
fi
echo "private_network: no private network namespace here; $1 runs in the shared one" >&2
exec "$@"
