#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/net/net_handle.h"

// IPv4 addresses of the sockets: built from dotted text (host names are not
// resolved), printed and taken apart. Address and port are kept in network
// byte order.

// The address of dotted text and a port in host order. Text that is not a
// dotted address logs ": socket error: unable to convert " and gives the
// all-ones address.
[[nodiscard]] NetAddress makeAddress(const std::string& addressText, uint16_t port);
// The same with the port as decimal text; false (and the port 0) when the
// text does not start with a number from 0 to 65535.
[[nodiscard]] NetAddress makeAddressFromStrings(const std::string& addressText,
                                                const std::string& portText);
// The port text as formatted stream input reads it: the leading digits; 0
// when the text does not start with a number that fits 16 bits.
[[nodiscard]] uint16_t portFromText(const std::string& portText);
// Dotted text; "badIp" (after "error inet_ntop " on standard error) when it
// cannot be formatted.
[[nodiscard]] std::string getIpString(const NetAddress& address);
// The port in host order.
[[nodiscard]] uint16_t getPort(const NetAddress& address);
// Byte k (1 to 4) of the address, k = 1 the first number of the dotted form;
// -1 for any other k.
[[nodiscard]] int getIpByte(const NetAddress& address, int k);
// Dotted text, ":" and the port in decimal.
std::ostream& operator<<(std::ostream& out, const NetAddress& address);
