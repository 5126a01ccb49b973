#!/usr/bin/python3
"""Prints the content digest of a content folder, computed here apart from the
client's C++ code, in 64 lowercase hex digits.

Usage: content_digest.py CONTENT_DIR

The digest is the SHA-256 of nine pack digests concatenated (288 bytes), in
the fixed order of the login message: pack1 (shaders), pack8 (sounds), pack7
(early images), pack4 (login server key), pack5 (terrain maps), pack6
(account server key), pack2 (fonts), pack9 (images), pack3 (models). A pack's
digest is the SHA-256 of its complete BinaryData record as the client holds
it after loading the file: the 16-byte header (u64 big-endian type, u64
big-endian payload length) and the payload, inflated when the file's body is
a zlib stream. A file body as long as the header's length is the payload
raw; a shorter body is compressed; a longer one, or a stream that does not
inflate to exactly that length, is refused.
"""

import hashlib
import os
import struct
import sys
import zlib

ORDER = ["pack1.zla", "pack8.zla", "pack7.zla", "pack4.zla", "pack5.zla", "pack6.zla",
         "pack2.zla", "pack9.zla", "pack3.zla"]
HEADER = 16


def record_bytes(path):
    """The record a pack file holds: header and (inflated) payload."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < HEADER:
        raise ValueError("%s: shorter than a record header" % path)
    length = struct.unpack(">Q", data[8:16])[0]
    body = data[HEADER:]
    if len(body) > length:
        raise ValueError("%s: body of %d bytes, header says %d" % (path, len(body), length))
    if len(body) < length:
        if not body:
            raise ValueError("%s: empty body, header says %d" % (path, length))
        inflater = zlib.decompressobj()
        body = inflater.decompress(body, length + 1)
        if len(body) != length or not inflater.eof:
            raise ValueError("%s: does not inflate to %d bytes" % (path, length))
    return data[:HEADER] + body


def pack_digest(path):
    return hashlib.sha256(record_bytes(path)).digest()


def content_digest(folder):
    return hashlib.sha256(b"".join(pack_digest(os.path.join(folder, p)) for p in ORDER)).digest()


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        print(content_digest(argv[0]).hex())
    except (OSError, ValueError) as e:
        print("content_digest: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
