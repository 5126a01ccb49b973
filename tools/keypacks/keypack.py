#!/usr/bin/python3
"""Writes a server key pack of the content kit: the public half of a test RSA
key as a BinaryData file holding one uncompressed type-10 record.

Usage: keypack.py PACK KEY
  PACK  the pack to write, e.g. content/pack4.zla
  KEY   the private key, RSA-2048 as PKCS #8 DER, e.g. test-keys/login.pk8;
        made when missing and reused otherwise, so every build tree of a
        checkout writes the same pack (and so the same content digest)
Usage: keypack.py --key KEY
  only makes the key when it is missing.

The file is the record itself: a 16-byte header (u64 big-endian type 10, u64
big-endian payload length) and the payload raw, a u32 big-endian DER length
and the X.509 SubjectPublicKeyInfo DER of the public key. A body as long as
the header's length is what BinaryData::load reads as uncompressed (a
shorter body would be a zlib stream).

The keys are test keys only: they live in the git-ignored test-keys/ folder
at the project root, never in content/.
"""

import os
import struct
import sys
import tempfile

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import rsa

TYPE_PUBLIC_KEY = 10
MAX_DER = 300  # the longest DER a public-key record may hold


def write_new(path, data, replace, mode):
    """Writes data to a temporary file beside path with the permission bits
    mode, then puts it in place: replacing path, or (replace False) only when
    path does not exist yet. Returns False when another writer got there
    first."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(temp, mode)
        if replace:
            os.replace(temp, path)
            temp = None
            return True
        try:
            # A hard link never replaces a file: of two builds making the key
            # at once, one wins and both then read its key.
            os.link(temp, path)
        except FileExistsError:
            return False
        return True
    finally:
        if temp is not None:
            os.unlink(temp)


def private_key(path):
    """The key in path, made first when path does not exist."""
    if not os.path.exists(path):
        key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        der = key.private_bytes(serialization.Encoding.DER, serialization.PrivateFormat.PKCS8,
                                serialization.NoEncryption())
        write_new(path, der, replace=False, mode=0o600)
    with open(path, "rb") as f:
        key = serialization.load_der_private_key(f.read(), password=None)
    if not isinstance(key, rsa.RSAPrivateKey) or key.key_size != 2048:
        raise SystemExit("%s: not an RSA-2048 key" % path)
    return key


def pack_bytes(key):
    der = key.public_key().public_bytes(serialization.Encoding.DER,
                                        serialization.PublicFormat.SubjectPublicKeyInfo)
    if not 1 <= len(der) <= MAX_DER:
        raise SystemExit("public key DER of %d bytes does not fit a record" % len(der))
    payload = struct.pack(">I", len(der)) + der
    return struct.pack(">QQ", TYPE_PUBLIC_KEY, len(payload)) + payload


def main(argv):
    if len(argv) == 2 and argv[0] == "--key":
        private_key(argv[1])
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    pack, key = argv
    write_new(pack, pack_bytes(private_key(key)), replace=True, mode=0o644)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
