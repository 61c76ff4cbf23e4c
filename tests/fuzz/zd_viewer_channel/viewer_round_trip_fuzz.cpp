/*
 * Builds one viewer message from the fuzz input, chosen by its first byte, and sends it through a
 * socket pair kept for the whole run. Carry sends on its own thread while the calling thread
 * receives packets and feeds them to a reader until the reader reports a finished message. Only
 * after the sender is joined are the reader's fields compared with what was sent, and any
 * difference aborts.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "exception/report/viewer_channel/viewer_messages.h"
#include "tests/fuzz/zd_viewer_channel/socket_pair.h"

namespace {

using namespace zivovaduv;

// Takes the input a piece at a time; past its end every piece is empty.
class TInput {
  public:
    TInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    // Past the end this yields 0, so every later choice falls to its zero case, and Text then
    // gives an empty text.
    std::uint8_t Byte() {
        if (rest_.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return byte;
    }

    template <typename T>
    void Record(T& record) {
        // A short tail fills only the record's first bytes; the rest keep the value the record
        // held before.
        const std::size_t size = std::min(sizeof(T), rest_.size());
        if (size > 0) {
            std::memcpy(&record, rest_.data(), size);
        }
        rest_.remove_prefix(size);
    }

    // A text of up to 255 bytes, repeated up to 63 times, so that texts of several packets
    // and empty ones both come up.
    std::string Text() {
        // Example: bytes 5 and 2 followed by "abcdefg" give a 5-byte piece repeated 1 + 2 = 3
        // times, "abcdeabcdeabcde"; with only 3 bytes left, the piece would be 3 bytes.
        const std::uint8_t wanted = Byte();
        const int times = 1 + Byte() % 64;
        const std::size_t length = std::min<std::size_t>(wanted, rest_.size());
        const std::string_view piece = rest_.substr(0, length);
        rest_.remove_prefix(length);
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    }

    bool Empty() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

TViewerMessageReader Carry(const std::function<bool(int)>& send) {
    static TFuzzSocketPair pair;
    bool sent = false;
    // Sending runs beside the receive loop, so a message spanning many packets is drained as it is
    // written.
    std::thread sender([&] { sent = send(pair.Ends[0]); });
    TViewerMessageReader reader;
    TViewerPacket packet;
    // The loop ends once Feed reports a whole message, or when a receive fails or waits 5000 ms
    // for nothing.
    while (ReceiveViewerPacket(pair.Ends[1], packet, 5000) == TViewerReceive::Ok) {
        if (reader.Feed(packet)) {
            break;
        }
    }
    // The join must come before `sent` is read, because the sender thread writes it.
    sender.join();
    if (!sent) {
        std::abort();
    }
    return reader;
}

// A row's text arrives cut at its first NUL and at its share of the packet, which leaves
// every text at least 14 bytes even in a row of 255 texts.
bool SameRowText(const std::string& sent, const std::string& got) {
    // Example: "ab\0cd" counts as "ab", so got must be a prefix of "ab" of at least 2 bytes; for a
    // 300-byte text, at least its first 14 bytes must arrive.
    const std::string whole = sent.substr(0, sent.find('\0'));
    return whole.starts_with(got) && got.size() >= std::min<std::size_t>(whole.size(), 14);
}

void ShowRequest(TInput& input) {
    TViewerShowRequest request;
    input.Record(request.Head);
    for (int fields = input.Byte() % 8; fields > 0; --fields) {
        // About one pick in twelve lands on a customized text field past kFieldCustomizedText, and
        // the others on fields 0 to 9; a repeated index overwrites the earlier text.
        request.Texts[input.Byte() % 12 == 0 ? kFieldCustomizedText + input.Byte()
                                             : input.Byte() % 10] = input.Text();
    }
    // Every row takes at least one byte while input remains, so all the remaining input becomes
    // rows and the loop ends.
    while (!input.Empty()) {
        TViewerRow row;
        row.Image = static_cast<std::int8_t>(input.Byte());
        row.Header = input.Byte() % 2 != 0;
        row.ColourKind = input.Byte();
        for (int texts = input.Byte() % 10; texts > 0; --texts) {
            row.Texts.push_back(input.Text());
        }
        request.Lists[input.Byte() % request.Lists.size()].push_back(std::move(row));
    }
    const TViewerMessageReader reader =
        Carry([&](int socket) { return SendShowRequest(socket, request, kViewerSilenceLimitMs); });
    // Head and texts must match exactly, while row texts may be cut as SameRowText allows.
    if (!reader.Request ||
        std::memcmp(&reader.Request->Head, &request.Head, sizeof request.Head) != 0 ||
        reader.Request->Texts != request.Texts) {
        std::abort();
    }
    for (std::size_t list = 0; list < request.Lists.size(); ++list) {
        const auto& sentRows = request.Lists[list];
        const auto& gotRows = reader.Request->Lists[list];
        if (gotRows.size() != sentRows.size()) {
            std::abort();
        }
        for (std::size_t i = 0; i < sentRows.size(); ++i) {
            const TViewerRow& sent = sentRows[i];
            const TViewerRow& got = gotRows[i];
            if (got.Image != sent.Image || got.Header != sent.Header ||
                got.ColourKind != sent.ColourKind || got.Texts.size() != sent.Texts.size() ||
                !std::equal(sent.Texts.begin(), sent.Texts.end(), got.Texts.begin(), SameRowText)) {
                std::abort();
            }
        }
    }
}

void Outcome(TInput& input) {
    TViewerOutcome outcome;
    input.Record(outcome.Head);
    outcome.Email = input.Text();
    outcome.ReproduceText = input.Text();
    const TViewerMessageReader reader =
        Carry([&](int socket) { return SendOutcome(socket, outcome); });
    if (!reader.Outcome ||
        std::memcmp(&reader.Outcome->Head, &outcome.Head, sizeof outcome.Head) != 0 ||
        reader.Outcome->Email != outcome.Email ||
        reader.Outcome->ReproduceText != outcome.ReproduceText) {
        std::abort();
    }
}

void Clipboard(TInput& input) {
    const std::string text = input.Text();
    const TViewerMessageReader reader =
        Carry([&](int socket) { return SendClipboardText(socket, text, kViewerSilenceLimitMs); });
    if (reader.ClipboardText != text) {
        std::abort();
    }
}

}  // namespace

// What one end of the viewer channel sends, the other reads back the same: a show request
// with its texts and rows, the user's outcome, the clipboard's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInput input(data, size);
    // Empty input reads 0 here and sends an empty show request.
    switch (input.Byte() % 3) {
        case 0:
            ShowRequest(input);
            break;
        case 1:
            Outcome(input);
            break;
        default:
            Clipboard(input);
            break;
    }
    return 0;
}
