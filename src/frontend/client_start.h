#pragma once

#include <functional>
#include <string>

#include "core/byte_array.h"

// Called on the main thread with the content digest once the content is
// loaded and the login screen made.
using ContentDigestHook = std::function<void(const ByteArray& digest)>;

// The client from start to end: window, start-up notice, first screen, run
// loop, teardown. noticeForFreeLock is the notice shown when this is the only
// client running (empty: the normal start); a lock held by another client
// always gives "Only 1 client can be run at a time". Returns the exit code.
int runClient(const std::string& noticeForFreeLock, ContentDigestHook digestHook = {});
