#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exception/report/viewer_channel/viewer_protocol.h"

// The logical messages of the viewer channel and their runs of packets.
namespace zivovaduv {

struct TViewerRow {
    int Image = -1;
    bool Header = false;
    int ColourKind = 0;
    std::vector<std::string> Texts;
};

struct TViewerShowRequest {
    TViewerShowHead Head{};
    std::map<std::uint32_t, std::string> Texts;
    std::array<std::vector<TViewerRow>, 3> Lists;

    std::string Text(std::uint32_t field) const;
    std::string CustomizedText(int number) const { return Text(kFieldCustomizedText + number); }
    void SetCustomizedText(int number, std::string_view text) {
        Texts[kFieldCustomizedText + static_cast<std::uint32_t>(number)] = text;
    }
};

struct TViewerOutcome {
    TViewerOutcomeHead Head{};
    std::string Email;
    std::string ReproduceText;
};

enum class TViewerReceive { Ok, Closed, Timeout, Invalid };

// One packet; Data holds Length bytes. Writes never raise SIGPIPE: a dead peer is a false.
// A peer that reads nothing makes a write wait for room at most WaitLimitMs.
bool SendViewerPacket(int socket, TViewerPacketKind kind, std::uint32_t field,
                      std::string_view data = {}, std::uint32_t offset = 0, std::uint32_t total = 0,
                      int waitLimitMs = kViewerSilenceLimitMs);
// TimeoutMs -1 waits without limit (the peer's end closing still ends the wait).
TViewerReceive ReceiveViewerPacket(int socket, TViewerPacket& packet, int timeoutMs);

bool SendShowRequest(int socket, const TViewerShowRequest& request, int waitLimitMs);
bool SendOutcome(int socket, const TViewerOutcome& outcome);
bool SendClipboardText(int socket, std::string_view text, int waitLimitMs);

// Puts a run of packets back together. Feed returns true when the packet ended a message,
// which then waits in Request, Outcome or ClipboardText; a packet out of order is dropped.
class TViewerMessageReader {
  public:
    bool Feed(const TViewerPacket& packet);

    std::optional<TViewerShowRequest> Request;
    std::optional<TViewerOutcome> Outcome;
    std::optional<std::string> ClipboardText;

  private:
    bool pendingClipboard_ = false;
    std::optional<TViewerShowRequest> pendingRequest_;
    std::optional<TViewerOutcome> pendingOutcome_;
    std::map<std::uint32_t, std::string> texts_;
};

}  // namespace zivovaduv
