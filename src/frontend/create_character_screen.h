#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/binary_data.h"
#include "core/timer.h"
#include "gfx/main_thread_mailbox.h"
#include "net/msg/login_msgs.h"
#include "platform/net/net_handle.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"
#include "world/player.h"

class SelectCharScreen;
struct Light;

// The wait of the creation worker, in seconds. Tests shorten it; the number
// of receives (kCreationAttempts) never changes.
struct CreationTimes {
    // One receive's wait for the verdict: bounds how late a stop is seen.
    double receiveWait = 1.0;
};

// Receives the creation worker makes before it gives up: with the default
// wait, ten seconds.
inline constexpr uint64_t kCreationAttempts = 10;

// What one receive of the creation worker means.
enum class CreationReplyKind {
    // Nothing arrived in time: wait on.
    Silence,
    // The server made the character.
    Ack,
    // The server refused; its text is shown.
    Refusal,
    // The server logged the account out.
    Logout,
    // Anything else: the request is given up.
    Corrupt,
};

struct CreationReply {
    CreationReplyKind kind = CreationReplyKind::Silence;
    std::string text;
};

// The meaning of one receive. record: what the AES layer handed out (63
// when nothing arrived, 184 when the datagram did not decrypt); raw: the
// datagram as a plain record in that case; sender: where it came from;
// server: loginSocket's peer. A plain refusal counts only from the server,
// as on the selection screen: anyone can send one.
[[nodiscard]] CreationReply readCreationReply(BinaryData& record, BinaryData& raw,
                                              const NetAddress& sender, const NetAddress& server);

// The character creation screen ("CCScreen" in its messages): a name, the
// gender and four looks, the six stats with three presets, and the preview
// character with its hit, mana and stamina points. Every choice goes
// straight to the preview Player, so its stat rules and budget are the
// screen's and the preview shows exactly what is sent. A member of the
// selection screen, which switches here with its Create button.
//
// Create runs one request at a time on a worker (createThread): it sends the
// character and waits for the verdict, posting its status texts and the
// switches it causes to the window's mailbox as jobs of its run; a request
// the screen gives up (a new click, Enter, leaving) has its run ended, so
// nothing it still says reaches the screen. Everything but the worker is the
// main thread's.
class CreateCharacterScreen : public Screen {
public:
    // A look row: its caption and its two arrows ("<-" and "->").
    struct LookRow {
        LookRow(Camera* camera, GlWindow* window);
        LabelGfx label;
        ButtonGfx prevButton;
        ButtonGfx nextButton;
    };
    // A stat row: caption, value and its "+" and "-".
    struct StatRow {
        StatRow(Camera* camera, GlWindow* window);
        LabelGfx nameLabel;
        LabelGfx valueLabel;
        ButtonGfx incButton;
        ButtonGfx decButton;
    };
    // A vital: caption and value.
    struct VitalRow {
        VitalRow(Camera* camera, GlWindow* window);
        LabelGfx caption;
        LabelGfx valueLabel;
    };

    // Rows of lookRows: the gender, then the four looks.
    static constexpr size_t kGenderRow = 0;
    static constexpr size_t kSkinColourRow = 1;
    static constexpr size_t kHairStyleRow = 2;
    static constexpr size_t kHairColourRow = 3;
    static constexpr size_t kUnderwearColourRow = 4;
    // Rows of statRows, in the order they are shown.
    static constexpr size_t kStrengthRow = 0;
    static constexpr size_t kVitalityRow = 1;
    static constexpr size_t kDexterityRow = 2;
    static constexpr size_t kIntelligenceRow = 3;
    static constexpr size_t kMagicRow = 4;
    static constexpr size_t kCharismaRow = 5;
    static constexpr uint64_t kNameMaxLength = 15;

    // No GL call. selectScreen: where a made character and Cancel lead;
    // returnScreen: where a logout from the server leads.
    CreateCharacterScreen(Camera* camera, GlWindow* window, SelectCharScreen* selectScreen,
                          Screen* returnScreen);
    // Stops and joins a worker that still exists ("CCScreen: waiting for
    // thread").
    ~CreateCharacterScreen() override;

    // The control under the pointer changes the preview, the values follow,
    // then the base; true when a control was hit.
    bool mouseUp(MouseState& mouse) override;
    // GL: the base, the layout and texts, the values and the preview's model.
    void build() override;
    // The keep-alive ping when due, the base, then the preview, depth-tested
    // and lit. Takes no lock.
    void draw() override;
    // A fresh request state, empty name, the stats back to 10 (the looks
    // stay), the preview and its light placed for the window's shape.
    void onEnter() override;
    // A running request is stopped and joined; the light goes.
    void onLeave() override;
    // Any click gives up an earlier request (its text emptied); Create
    // starts a new one, Cancel returns to the selection screen.
    void onButtonClicked(LabelGfx* widget) override;
    // Enter while typing the name: Create.
    bool onEnterPressed() override;

    // Applies the control whose object id is picked to the preview; false
    // when the id is none of them.
    bool applyControl(int picked);
    // Every value on the screen rewritten from the preview.
    void refreshStats();
    // Asks a running request to stop, joins its worker and drops what it
    // still has queued. Main thread; blocks up to one receive wait.
    void stopRequest();
    // The worker's body: sends the request (what the player asked for,
    // copied when it starts, so the worker never reads the screen's widgets
    // or preview again) and waits for the verdict, kCreationAttempts
    // receives of waits.receiveWait, reporting through jobs of run.
    void createThread(const AesCreateCharacterMsg& request, MainThreadMailbox::Run run,
                      CreationTimes waits);

    // The character being made: level 1, idle.
    Player preview;
    // Its model's GL preparation is still due.
    bool needsPrepare = true;
    // Owned by LightMgr; non-null only while the screen is shown (and the
    // light manager had a light free).
    Light* light = nullptr;
    Timer pingTimer;
    // Seconds between pings: LOGIN_PING_PERIOD, read at the first draw (0
    // until then); anything but a positive number gives 10.
    float pingPeriod = 0.0f;
    // Serialises the start and abort of requests (main thread).
    std::mutex screenMutex;
    std::unique_ptr<std::thread> workerThread;
    // Set when a worker starts; never cleared.
    bool requestActive = false;
    // Asks the worker to end before its next receive.
    std::atomic<bool> threadStop{false};
    LabelGfx namePrompt;
    LabelGfx nameCaption;
    TextEntryBoxGfx nameBox;
    LabelGfx genderPrompt;
    std::array<LookRow, 5> lookRows;
    LabelGfx statPointsLabel;
    std::array<StatRow, 6> statRows;
    LabelGfx statHint;
    // Hit, mana and stamina points.
    std::array<VitalRow, 3> vitalRows;
    // The request's progress and verdict.
    TextBlockGfx statusText;
    ButtonGfx warriorButton;
    ButtonGfx magicianButton;
    ButtonGfx masterButton;
    ButtonGfx createButton;
    ButtonGfx cancelButton;
    SelectCharScreen* selectScreen;
    Screen* returnScreen;
    // The wait of the next request.
    CreationTimes times;

private:
    // Under screenMutex: step 1 of every click, the earlier request given up.
    void abandonRequest();
    // Under screenMutex: a new run and a worker with the screen's choices.
    void startRequest();
    void sendPingWhenDue();
    void postStatus(MainThreadMailbox::Run run, const std::string& text);
    void postSwitch(MainThreadMailbox::Run run, ScreenBase* screen);
};
