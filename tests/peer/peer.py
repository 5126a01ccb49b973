#!/usr/bin/python3
"""A stand-alone peer of the client's datagram protocol, for interoperability tests.

It is written apart from the C++ transport, straight from the wire formats, so a
fault made the same way on both sides of a C++-to-C++ test cannot pass here:
frames with their checksum and fragments, the keyless scramble, the AES layer
(IV, AES-256-CFB of the record and its SHA-256 digest) and the RSA layer
(OAEP-SHA1 chunks, optional PKCS#1 v1.5 SHA-1 signature).

It also packs messages from their class and field values with its own codec
(messages.py), so messages the client reads can come from a writer that is
not the client's, and unpacks records back into that text form, so what the
client writes is read by a reader that is not the client's.

It binds one UDP socket to 127.0.0.1 on a port the system picks, and only ever
sends to 127.0.0.1. It is driven over stdin/stdout, one command a line, words
separated by spaces, bytes in hex ("-" for none); each answer is one line
beginning with "ok", "fail" or "timeout". It stops on "quit", at end of input,
or after 120 seconds without a command.
"""

import hashlib
import os
import select
import socket
import struct
import sys
import time

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

import messages

MAGIC = b"\x1f\xa5\xf8"
META = 12
LOOPBACK = "127.0.0.1"
IDLE_LIMIT_S = 120.0
RSA_BLOCK = 256
# A message whose frames do not all arrive within this time is dropped.
PARTIAL_LIMIT_S = 10.0


def unhex(word):
    return b"" if word == "-" else bytes.fromhex(word)


def tohex(data):
    return data.hex() if data else "-"


def checksum(payload):
    total = 0
    for i, b in enumerate(payload):
        total += b ^ i
    return (-total) & 0xFFFF


def build_frame(payload, number, index, count):
    head = MAGIC + struct.pack(">H", len(payload) + META) + b"\x00"
    head += struct.pack("<H", number) + bytes([index & 0xFF, count & 0xFF])
    return head + payload + struct.pack(">H", checksum(payload))


def cut_frames(message, frag, number):
    count = (len(message) + frag - 1) // frag
    return [build_frame(message[k * frag:(k + 1) * frag], number, k, count)
            for k in range(count)]


def parse_frame(data):
    """Returns (number, index, count, payload) or None when the frame is not whole and sound."""
    if len(data) < META or data[:3] != MAGIC:
        return None
    length = struct.unpack(">H", data[3:5])[0]
    if length < META or length > len(data):
        return None
    payload = data[10:length - 2]
    if struct.unpack(">H", data[length - 2:length])[0] != checksum(payload):
        return None
    number = struct.unpack("<H", data[6:8])[0]
    return number, data[8], data[9], payload


def scramble(block):
    n = len(block)
    return bytes(b ^ ((n + i) & 0xFF) for i, b in enumerate(block))


def record_ok(data):
    return len(data) >= 16 and struct.unpack(">Q", data[8:16])[0] + 16 == len(data)


def aes_encode(key, record):
    iv = os.urandom(16)
    enc = Cipher(algorithms.AES(key), modes.CFB(iv)).encryptor()
    body = enc.update(record + hashlib.sha256(record).digest()) + enc.finalize()
    return scramble(iv + body)


def aes_decode(key, block):
    plain = scramble(block)
    if len(plain) <= 16 + 32:
        return None
    dec = Cipher(algorithms.AES(key), modes.CFB(plain[:16])).decryptor()
    text = dec.update(plain[16:]) + dec.finalize()
    record, digest = text[:-32], text[-32:]
    if hashlib.sha256(record).digest() != digest:
        return None
    return record


def oaep():
    return padding.OAEP(mgf=padding.MGF1(algorithm=hashes.SHA1()),
                        algorithm=hashes.SHA1(), label=None)


def rsa_encode(public_der, record, private_der):
    pub = serialization.load_der_public_key(public_der)
    room = pub.key_size // 8 - 42
    body = b"".join(pub.encrypt(record[i:i + room], oaep())
                    for i in range(0, len(record), room))
    if private_der:
        priv = serialization.load_der_private_key(private_der, password=None)
        body += priv.sign(body, padding.PKCS1v15(), hashes.SHA1())
    return scramble(body)


def rsa_decode(private_der, verify_der, block):
    """Returns (record, None) or (None, failure type)."""
    body = scramble(block)
    if verify_der:
        pub = serialization.load_der_public_key(verify_der)
        if len(body) <= RSA_BLOCK:
            return None, 183
        try:
            pub.verify(body[-RSA_BLOCK:], body[:-RSA_BLOCK], padding.PKCS1v15(), hashes.SHA1())
        except InvalidSignature:
            return None, 183
        body = body[:-RSA_BLOCK]
    priv = serialization.load_der_private_key(private_der, password=None)
    size = priv.key_size // 8
    try:
        plain = b"".join(priv.decrypt(body[i:i + size], oaep())
                         for i in range(0, len(body), size))
    except ValueError:
        return None, 184
    if not plain:
        return None, 184
    return plain, None


class Reassembly:
    """The frames of messages that came in several, keyed by socket, client
    port, message number and frame count."""

    def __init__(self):
        self.partial = {}

    def add(self, s, port, frame):
        """The whole message once the frame completes it, else None."""
        number, index, count, payload = frame
        if count <= 1:
            return payload
        now = time.monotonic()
        for k in [k for k, p in self.partial.items() if now - p[0] > PARTIAL_LIMIT_S]:
            del self.partial[k]
        key = (s, port, number, count)
        _, parts = self.partial.setdefault(key, (now, {}))
        parts[index] = payload
        if len(parts) < count:
            return None
        del self.partial[key]
        return b"".join(parts[i] for i in sorted(parts))


class Peer:
    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((LOOPBACK, 0))
        self.last_port = 0

    def receive(self, timeout_ms):
        ready, _, _ = select.select([self.sock], [], [], timeout_ms / 1000.0)
        if not ready:
            return None
        data, (_, port) = self.sock.recvfrom(70000)
        self.last_port = port
        return data

    def cmd_port(self):
        return "ok %d" % self.sock.getsockname()[1]

    def cmd_frames(self, frag, number, payload):
        return "ok " + " ".join(tohex(f) for f in cut_frames(unhex(payload), int(frag), int(number)))

    def cmd_frame(self, number, index, count, payload):
        return "ok " + tohex(build_frame(unhex(payload), int(number), int(index), int(count)))

    def cmd_sendto(self, port, data):
        self.sock.sendto(unhex(data), (LOOPBACK, int(port)))
        return "ok"

    def cmd_recv(self, timeout_ms):
        data = self.receive(float(timeout_ms))
        if data is None:
            return "timeout"
        return "ok %s %d" % (tohex(data), self.last_port)

    def cmd_recvmsg(self, timeout_ms):
        """Collects the frames of one message number; answers with the message,
        its number and the number of frames it came in."""
        got, number, count, frames = {}, None, 0, 0
        while number is None or len(got) < count:
            data = self.receive(float(timeout_ms))
            if data is None:
                return "timeout"
            frame = parse_frame(data)
            if frame is None or len(data) != struct.unpack(">H", data[3:5])[0]:
                return "fail badframe " + tohex(data)
            n, index, c, payload = frame
            if number is not None and n != number:
                return "fail mixed"
            number, count = n, c
            got[index] = payload
            frames += 1
        message = b"".join(got[k] for k in sorted(got))
        return "ok %s %d %d" % (tohex(message), number, frames)

    def cmd_checksum(self, payload):
        return "ok %d" % checksum(unhex(payload))

    def cmd_scramble(self, data):
        return "ok " + tohex(scramble(unhex(data)))

    def cmd_aes_enc(self, key, record):
        return "ok " + tohex(aes_encode(unhex(key), unhex(record)))

    def cmd_aes_dec(self, key, block):
        record = aes_decode(unhex(key), unhex(block))
        if record is None:
            return "fail 184"
        return "ok " + tohex(record) if record_ok(record) else "fail 40"

    def cmd_rsa_gen(self):
        priv = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        pder = priv.private_bytes(serialization.Encoding.DER,
                                  serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption())
        uder = priv.public_key().public_bytes(serialization.Encoding.DER,
                                              serialization.PublicFormat.SubjectPublicKeyInfo)
        return "ok %s %s" % (tohex(pder), tohex(uder))

    def cmd_rsa_enc(self, public_der, record, sign_der):
        return "ok " + tohex(rsa_encode(unhex(public_der), unhex(record), unhex(sign_der)))

    def cmd_pack(self, text):
        """pack CLASS name=value ...: the message's whole record (the field
        values in the text form of messages.py; missing fields are 0 or
        empty)."""
        cls, _, fields = text.partition(" ")
        if cls not in messages.CLASSES:
            return "fail unknown class"
        writer = messages.pack(cls, messages.parse_fields(cls, fields))
        if any(isinstance(p, messages.Placeholder) for p in writer.parts):
            return "fail world records cannot be packed here"
        return "ok " + tohex(messages.record(cls, writer.bytes_with(None)))

    def cmd_unpack(self, record_hex):
        """unpack RECORD: the message one serialised record holds, as its
        class and field values in the text form pack takes ("ok CLASS
        name=value ..."); "fail" and the reason when it decodes to no
        message (messages.decode)."""
        try:
            return "ok " + messages.decode_text(unhex(record_hex))
        except messages.Undecodable as e:
            return "fail " + str(e)

    def cmd_rsa_dec(self, private_der, verify_der, block):
        record, failure = rsa_decode(unhex(private_der), unhex(verify_der), unhex(block))
        if record is None:
            return "fail %d" % failure
        return "ok " + tohex(record) if record_ok(record) else "fail 40"


def main():
    peer = Peer()
    out = sys.stdout
    out.write(peer.cmd_port() + "\n")
    out.flush()
    while True:
        ready, _, _ = select.select([sys.stdin], [], [], IDLE_LIMIT_S)
        if not ready:
            break
        line = sys.stdin.readline()
        if not line:
            break
        words = line.split()
        if not words:
            continue
        if words[0] == "quit":
            break
        handler = getattr(peer, "cmd_" + words[0], None)
        # Field values may hold spaces: pack takes the rest of its line whole.
        args = [line.strip().partition(" ")[2]] if words[0] == "pack" else words[1:]
        try:
            answer = handler(*args) if handler else "fail unknown"
        except Exception as e:  # a bad request is answered, never fatal
            answer = "fail error " + type(e).__name__
        out.write(answer + "\n")
        out.flush()


if __name__ == "__main__":
    main()
