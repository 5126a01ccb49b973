#pragma once

#include <functional>
#include <string>

#include "core/binary_data.h"
#include "core/timer.h"
#include "gfx/main_thread_mailbox.h"
#include "platform/net/net_handle.h"

class SelectCharScreen;

// The waits of the selection worker, in seconds. Tests shorten them; the
// counts of the algorithm never change.
struct SelectionTimes {
    // Longest wait for one datagram: bounds how late a stop request is seen.
    double receiveWait = 0.3;
    // A logout the server leaves unanswered is given up once this much has
    // passed since the first empty receive after the request.
    double logoutGiveUp = 0.7;
};

// The character selection screen's network worker: listens on loginSocket
// for the login server's answers to what the screen sent and turns them
// into changes of the screen. It never touches a widget, a slot, a
// sub-screen or the pending screen itself: each change is a job posted to
// the window's mailbox for the screen and the worker's run, so the jobs of
// a worker whose screen has moved on are dropped. The one message the
// selection answers with, the acknowledgement of the hand-over (to the
// hand-over's sender), goes out from the hand-over's job.
class SelectionWorker {
public:
    SelectionWorker(SelectCharScreen& screen, MainThreadMailbox::Run run, SelectionTimes times);

    // One receive's outcome. record: what the AES layer handed out (type 63
    // when nothing arrived, 184 when the datagram did not decrypt); raw: the
    // datagram's bytes as a plain record when it did not decrypt; sender:
    // where it came from. False when the worker must stop now (the
    // hand-over, or threadStop seen set).
    bool cycle(BinaryData& record, BinaryData& raw, const NetAddress& sender);

    // The thread body: cycles until threadStop is set, then clears
    // threadRunning as its last touch of the screen.
    void run();

private:
    void post(std::function<void()> job);
    void acknowledged();
    void refreshedList(BinaryData& record);
    // Posts the hand-over and stops the worker; false when it did not read,
    // and the worker goes on.
    bool handedOver(BinaryData& record, const NetAddress& sender);
    void loggedOutByServer(BinaryData& record);
    void refused(const std::string& text);
    // A cycle that brought nothing the worker acts on: it drives the waits
    // for a logout and for the hand-over after a start.
    void nothingUsable();
    void returnAfterLogout(const char* status);
    // True when the address is loginSocket's current peer.
    [[nodiscard]] static bool isPeer(const NetAddress& sender);

    SelectCharScreen& screen;
    MainThreadMailbox::Run mailboxRun;
    SelectionTimes times;
    // Measures the current logout wait or hand-over wait.
    Timer waitTimer;
    // Never cleared during one worker's life: a logout always ends the screen.
    bool logoutWaitStarted = false;
    bool startWaitStarted = false;
};
