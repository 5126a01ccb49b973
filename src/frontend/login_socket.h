#pragma once

#include "net/udp_socket.h"

// The one datagram socket of the login connection, shared by the front-end
// screens (and later the game session): the initial screen's reports, the
// login exchange and the character screens all go through it.
extern UdpSocket loginSocket;
