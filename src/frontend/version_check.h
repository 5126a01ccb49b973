#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/net_handle.h"

class Timer;

// A client version as the web server publishes it: "a.b.c".
struct PublishedVersion {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    bool operator==(const PublishedVersion&) const = default;
};

// What a published version asks of this client.
enum class UpdateNeed {
    None,      // this client is current or newer
    Optional,  // only the patch number is higher
    Required,  // the major or minor number differs
};

// The web server asked for the current version; a build-time setting.
[[nodiscard]] const std::string& webHostName();

// The request text: GET of the version file, Host, Connection: close.
[[nodiscard]] std::string versionRequestText(const std::string& host);

// Finds the version in the text of one reply: a "Content-Length:" token whose
// value is the last token's length plus one (the file's line end), and that
// last token of the form a.b.c with three non-empty numeric parts. Nothing
// when no such match exists.
[[nodiscard]] std::optional<PublishedVersion> findVersionInReply(const std::string& reply);

// The update a published version calls for, against this client's version.
[[nodiscard]] UpdateNeed updateNeedFor(const PublishedVersion& version);

// Opens the stream connection to port 80 of host, sends the request and
// restarts the timer. The connect blocks; the socket is non-blocking after
// it. On any failure prints its line and leaves versionSocket at
// kNoNetHandle (a socket left open by a failed step is closed).
void requestVersion(const std::string& host, NetHandle& versionSocket, Timer& versionTimer);

// One non-blocking look at the reply, once per frame while versionSocket is
// open. Prints its line on an error, a closed connection or a reply without
// a version. The check ends (versionSocket back to kNoNetHandle, the socket
// closed) after the first receive that returns data or fails, or once the
// timer shows more than 2 s. The result is the update found, if any.
[[nodiscard]] UpdateNeed versionCheckStep(NetHandle& versionSocket, Timer& versionTimer);
