#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "net/frame.h"
#include "platform/net/net_handle.h"

class AesKey;
class PrivateRsaKey;
class PublicRsaKey;

// The transport shared by the datagram and stream sockets: frames with one
// message number per message, fragments, checksums, the receive buffer with
// resynchronisation and reassembly, the typed receives and the AES and RSA
// payload layers. Subclasses supply sendRaw and recvRaw.
//
// A socket has no lock. One thread may send while another receives: the
// send side (sendData, sendRaw, txBuffer, sent) and the receive side (the
// receive buffer, the deferred message, the scratch buffers, received,
// rxError) share no field that either writes, and a failed send keeps its
// error to itself. Callers serialise the sends among themselves, receive on
// one thread at a time, and open or close the socket only while neither
// side runs. Only the process-wide message counter is shared, under its own
// mutex.
class Socket {
public:
    Socket();
    // Shuts down the directions used (when shutdownOnClose) and closes an open
    // handle.
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Sends size bytes as one message of one or more frames. Returns size when
    // every fragment went out, else 0 (closed socket, transport failure, empty
    // input, a message of more than 255 fragments).
    virtual uint64_t sendData(const uint8_t* bytes, uint64_t size);
    // Sends one whole frame; the bytes sent, 0 on failure.
    virtual uint64_t sendRaw(const uint8_t* frame, uint64_t length) = 0;
    // Receives what the transport has (at most MAX_DATAGRAM_SIZE bytes); the
    // count, 0 on failure.
    virtual uint64_t recvRaw(uint8_t* dest, uint64_t capacity) = 0;

    // sendData of the record's whole serialised form, header included.
    uint64_t sendPlain(const BinaryData& record);

    // One frame into out; its length n + 12, or 0 with a log line when it
    // does not fit out or a datagram.
    static uint64_t buildFrame(const uint8_t* payload, uint64_t n, uint16_t messageNumber,
                               uint8_t index, uint8_t count, uint8_t* out, uint64_t capacity);

    // Starts the system's sockets once per process.
    static void initWinsock();
    // SOCKET_SEND_FRAGMENT_SIZE, read on first use; 65000 when unusable.
    [[nodiscard]] static uint64_t fragmentSize();
    // The largest message a receive accepts (65471 with the default fragment
    // size), fixed on first use.
    [[nodiscard]] static uint64_t maxMessageSize();

    // Receiving. Realigns the receive buffer on the next frame start.
    void resyncRx();
    // True when the frame at the front of the receive buffer is whole and its
    // checksum is right; a failed frame loses its front byte and is resynced.
    bool checkFrame();
    // Waits for one whole frame, checks it, copies its payload (at most
    // capacity bytes) to dest and removes it from the buffer. The empty header
    // when nothing was delivered.
    FrameHeader blockingRx(uint8_t* dest, uint64_t capacity);
    // Collects the fragments of one message into dest. The header then has the
    // message length, index 0 and count 1; the empty header when the socket is
    // closed or its transport fails.
    //
    // Both message receives take the fragments of one message only from the
    // sender of its first fragment (rxSender). A frame of anyone else is a
    // stray: it is dropped with the rest of its datagram and one log line,
    // and takes no room from the message. The socket's peer (rxPeer) comes
    // first: a message of another sender that is being collected gives way
    // to the peer's first frame, so no stranger can shut the peer's frames
    // out. A message from anyone may still complete and be returned; the
    // caller judges its sender. Leftover bytes never mix senders: a datagram
    // is read only once what is left of the last one is taken as whole
    // frames or dropped, so a stray datagram's rest can neither join nor
    // precede another sender's frame.
    FrameHeader blockingRxMessage(uint8_t* dest, uint64_t capacity);
    // Collects one message of at least minimum bytes within seconds; its
    // length, or 0 when none was complete in time. Never blocks past the
    // limit; returns 0 at once on a closed socket. When the sender of the
    // message interrupts it with another message number, the first keeps its
    // place and the newcomer is dropped.
    uint64_t rxWithTimeout(uint8_t* dest, uint64_t minimum, uint64_t capacity, double seconds);

    // Typed receives: the received record; type 63 when nothing arrived in
    // time; on a failed decode (183/184) the received bytes go to second as a
    // plain record when it is given.
    BinaryData rxPlainWithTimeout(double seconds);
    BinaryData rxRsaWithTimeout(const PrivateRsaKey& own, const PublicRsaKey* verify,
                                double seconds, BinaryData* second = nullptr);
    BinaryData rxAesWithTimeout(const AesKey& key, double seconds, BinaryData* second = nullptr);
    // Keeps one message in the socket for a later deferred decode; its length.
    uint64_t rxDeferredWithTimeout(double seconds);
    BinaryData rxPlain();
    BinaryData rxRsa(const PrivateRsaKey& own, const PublicRsaKey* verify,
                     BinaryData* second = nullptr);
    BinaryData rxAes(const AesKey& key, BinaryData* second = nullptr);
    uint64_t rxDeferred();

    // The AES layer: IV, AES-256-CFB of the record and its SHA-256 digest,
    // scrambled. Empty when the encryption failed.
    ByteArray encodeAes(const BinaryData& record, const AesKey& key);
    uint64_t sendAes(const BinaryData& record, const AesKey& key);
    // The RSA layer: OAEP chunks for the receiver, signed when signer is
    // given, scrambled. 0 when signing failed (nothing is sent).
    uint64_t sendRsa(const BinaryData& record, const PublicRsaKey& receiver,
                     const PrivateRsaKey* signer);
    // Decoders of received bytes, changed in place while they run: left
    // unscrambled after success, restored exactly as received on failure.
    // Results: the record (type 40 when the plaintext is not one), or an empty
    // record of type 183 (signature) or 184 (decryption or digest).
    static BinaryData decodeRsa(uint8_t* bytes, uint64_t n, const PrivateRsaKey& own,
                                const PublicRsaKey* verify);
    static BinaryData decodeAes(uint8_t* bytes, uint64_t n, const AesKey& key);
    // The same on the deferred message; type 0 when there is none. second
    // receives the deferred bytes as a plain record on a failed decode.
    BinaryData decodeDeferredRsa(const PrivateRsaKey& own, const PublicRsaKey* verify,
                                 BinaryData* second = nullptr);
    BinaryData decodeDeferredAes(const AesKey& key, BinaryData* second = nullptr);

    [[nodiscard]] bool isOpened() const { return isOpen; }
    [[nodiscard]] NetHandle getHandle() const { return handle; }
    [[nodiscard]] const NetAddress& getLocalAddress() const { return localAddress; }
    [[nodiscard]] bool wasSent() const { return sent; }
    [[nodiscard]] bool wasReceived() const { return received; }
    [[nodiscard]] uint64_t getRxLength() const { return rxLength; }
    [[nodiscard]] uint64_t getBytesReceived() const { return bytesReceived; }
    [[nodiscard]] uint64_t getDeferredLength() const { return deferredLength; }
    [[nodiscard]] const uint8_t* getDeferredBuffer() const { return deferredBuffer.get(); }
    void setIgnoreConnReset(bool on) { ignoreConnReset = on; }
    void setShutdownOnClose(bool on) { shutdownOnClose = on; }

protected:
    // sendData with a given fragment size (1 to MAX_FRAME_PAYLOAD).
    uint64_t sendFragments(const uint8_t* bytes, uint64_t size, uint64_t fragment);
    // Waits until the transport has bytes or the time is over: 1 readable,
    // 0 time-out, -1 failure (rxError says why).
    virtual int waitReadable(double seconds);
    // Seconds on a steady clock, the clock of the time-limited receives. Not
    // Timer's clock: a test that stops Timer's clock must not stop a socket
    // wait with it. Scripted transports override it so their limits pass
    // without sleeping.
    [[nodiscard]] virtual double steadySeconds() const;
    // Who sent the bytes the receive buffer holds. A datagram socket reads a
    // datagram only once the buffer is empty, so they are all of the last
    // datagram read and this is its sender. The default, for a stream, names
    // one sender for every byte. Called on the receiving thread.
    [[nodiscard]] virtual NetAddress rxSender() const;
    // The sender whose frames no other sender's message may hold up, or none
    // (the default: every sender is alike). Called on the receiving thread
    // while another may change the peer.
    [[nodiscard]] virtual std::optional<NetAddress> rxPeer() const;
    // Shuts down and closes an open handle and marks the socket closed.
    void closeHandle();
    // True when a frame of length bytes may go out: the socket is open and
    // the frame fits one datagram. Else logs why, naming the transport
    // ("TCP", "UDP").
    [[nodiscard]] bool canSend(uint64_t length, const char* transport) const;

    // Set-up: written while neither side runs.
    bool isOpen = false;
    NetHandle handle = kNoNetHandle;
    NetAddress localAddress;
    bool ignoreConnReset = false;
    bool shutdownOnClose = true;
    // The transport keeps datagram bounds: each recvRaw hands over one
    // datagram, and a frame never spans two (its sender writes one frame per
    // datagram). Each datagram is then read on its own: a frame that it does
    // not hold whole is dropped before the next one is read, where a stream
    // would wait for the rest.
    bool datagrams = false;

    // The send side: written only by the thread that holds the caller's
    // send lock.
    bool sent = false;
    std::unique_ptr<uint8_t[]> txBuffer;

    // The receive side: written only by the receiving thread.
    bool received = false;
    std::unique_ptr<uint8_t[]> rxBuffer;
    uint64_t rxLength = 0;
    uint64_t bytesReceived = 0;
    std::unique_ptr<uint8_t[]> deferredBuffer;
    uint64_t deferredLength = 0;
    // Error of the last failed receive or readiness wait, as a NetError.
    // Sends and set-up keep their error to themselves (netLastError is the
    // calling thread's own).
    int rxError = 0;
    // The receive buffer kept between calls for the message of a typed
    // receive.
    std::vector<uint8_t> messageScratch;

private:
    struct Deadline;
    enum class Turn;
    // Waits for one whole frame at the front of the receive buffer and
    // checks it; true with its header in *header, the frame left in the
    // buffer for the caller to take (dropFront of its length). False when
    // none was delivered.
    bool frontFrame(uint64_t capacity, const Deadline* deadline, bool* transportFailed,
                    FrameHeader* header);
    FrameHeader receiveFrame(uint8_t* dest, uint64_t capacity, const Deadline* deadline,
                             bool* transportFailed);
    // Whose turn the front frame h (length bytes) is while message `number`
    // of collector is collected (collecting) or nothing is; its sender goes
    // to *sender. A stray is logged and dropped with what follows it of the
    // same datagram. The peer's frame taking a stranger's place is logged;
    // the caller drops what it collected.
    Turn sortFrontFrame(const FrameHeader& h, uint64_t length, bool collecting,
                        const NetAddress& collector, uint16_t number, NetAddress* sender);
    void dropFront(uint64_t count);
    [[nodiscard]] bool magicAt(uint64_t pos) const;
    [[nodiscard]] uint64_t frontFrameLength() const;
};

// Takes the next process-wide message number (wrapping at 65536).
uint16_t takeMessageNumber();
