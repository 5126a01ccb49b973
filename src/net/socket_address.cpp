/*
 * Converts between dotted IPv4 text plus port text and NetAddress values, which hold both in
 * network byte order, and formats them back for printing.
 */
#include "net/socket_address.h"

#include <cctype>
#include <charconv>

#include "net/escaped_text.h"
#include "net/socket_log.h"

NetAddress makeAddress(const std::string& addressText, uint16_t port) {
    NetAddress address;
    // A parse failure is only logged; the address is still returned, carrying kNetNoAddress.
    address.ip = netParseIpv4(addressText);
    if (address.ip == kNetNoAddress) {
        socketLog(": socket error: unable to convert ", EscapedText{addressText});
    }
    address.port = netToNet16(port);
    return address;
}

uint16_t portFromText(const std::string& portText) {
    // Read as formatted input reads a number: leading blanks and a '+' are
    // skipped and the number ends at the first non-digit; a '-', no digits or
    // a value past 65535 is no port.
    const char* first = portText.data();
    const char* const last = first + portText.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    if (first != last && *first == '+') {
        ++first;
    }
    uint16_t port = 0;
    // For example, "  +80x" gives 80. No digit gives invalid_argument, and a value past 65535
    // gives result_out_of_range; both yield 0.
    const auto [end, error] = std::from_chars(first, last, port);
    return error == std::errc() ? port : 0;
}

NetAddress makeAddressFromStrings(const std::string& addressText, const std::string& portText) {
    return makeAddress(addressText, portFromText(portText));
}

std::string getIpString(const NetAddress& address) {
    std::string text;
    if (!netFormatIpv4(address.ip, &text)) {
        writeErrorLine("error inet_ntop ");
        // The error line is written whatever the socket-print switch says.
        return "badIp";
    }
    return text;
}

uint16_t getPort(const NetAddress& address) {
    return netToHost16(address.port);
}

int getIpByte(const NetAddress& address, int k) {
    if (k < 1 || k > 4) {
        return -1;
    }
    // The bytes are read in memory order; the ip is held in network order, so byte 1 is the first
    // dotted number.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.ip);
    return bytes[k - 1];
}

std::ostream& operator<<(std::ostream& out, const NetAddress& address) {
    return out << getIpString(address) << ":" << getPort(address);
}
