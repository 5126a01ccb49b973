/*
 * Defines the one datagram socket that the front-end screens share for the login connection.
 */
#include "frontend/login_socket.h"

UdpSocket loginSocket;
