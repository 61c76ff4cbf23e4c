/*
 * Turns the viewer channel's logical messages into runs of fixed-layout packets and back. Senders
 * write one packet per send, and each send waits for room only for a bounded time. A show request
 * goes as ShowBegin with its head record, then Text pieces per field, then one Row packet per list
 * row, then ShowEnd. An outcome or a clipboard text goes in the same begin, texts, end shape.
 * TViewerMessageReader rebuilds a message from such a run, keeping the partly built message and
 * its gathered texts between Feed calls until the end packet hands it over.
 */
#include "exception/report/viewer_channel/viewer_messages.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zivovaduv {

namespace {

// Only the head plus Length bytes of Data travel, so this is the smallest valid packet.
constexpr std::size_t kHeadSize = sizeof(TViewerPacketHead);

// Views a plain record's own bytes; the receiving side copies them straight back into the same
// type.
template <typename T>
std::string_view RecordBytes(const T& record) {
    return {reinterpret_cast<const char*>(&record), sizeof(T)};
}

// False when fewer than sizeof(T) bytes arrived, so a short packet never fills the record from
// bytes that were not received.
template <typename T>
bool ReadRecord(const TViewerPacket& packet, T& record) {
    if (packet.Head.Length < sizeof(T)) {
        return false;
    }
    std::memcpy(&record, packet.Data, sizeof(T));
    return true;
}

// Cuts a text into pieces of at most kViewerChunkSize bytes, each tagged with its offset and the
// whole length: 8000 bytes go as 3840 at offset 0, 3840 at 3840 and 320 at 7680, all with Total
// 8000. The do-while sends one empty piece for an empty text, so the reader still records the
// field.
bool SendText(int socket, std::uint32_t field, std::string_view text,
              int waitLimitMs = kViewerSilenceLimitMs) {
    const auto total = static_cast<std::uint32_t>(text.size());
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(kViewerChunkSize, text.size() - offset);
        if (!SendViewerPacket(socket, TViewerPacketKind::Text, field, text.substr(offset, length),
                              static_cast<std::uint32_t>(offset), total, waitLimitMs)) {
            return false;
        }
        offset += length;
    } while (offset < text.size());
    return true;
}

// A row's texts are cut so that the whole row fits one packet.
std::string EncodeRow(const TViewerRow& row) {
    // Each text gets an equal share of the room after the head, less one byte for its terminator:
    // three texts get (3840 - 4) / 3 = 1278 bytes, so at most 1277 characters each and 3838 bytes
    // in all. At most 255 texts go because TextCount is one byte, and with none the max keeps the
    // division off zero.
    TViewerRowHead head{};
    head.Image = static_cast<std::int8_t>(row.Image);
    head.Header = row.Header ? 1 : 0;
    head.ColourKind = static_cast<std::uint8_t>(row.ColourKind);
    head.TextCount = static_cast<std::uint8_t>(std::min<std::size_t>(row.Texts.size(), 255));
    std::string data(RecordBytes(head));
    const std::size_t share =
        (kViewerChunkSize - sizeof(head)) / std::max<std::size_t>(1, head.TextCount);
    for (std::size_t i = 0; i < head.TextCount; ++i) {
        std::string_view text = row.Texts[i];
        text = text.substr(0, std::min(text.size(), share - 1));
        // A text is cut at its first zero byte, since zero ends each text in the packet and an
        // inner one would shift every later text.
        text = text.substr(0, std::min(text.size(), text.find('\0')));
        data.append(text);
        data.push_back('\0');
    }
    return data;
}

// Reads the head, then TextCount zero-terminated texts from the rest of the data. The row is empty
// when the head is short or a terminator is missing, so a damaged row is dropped whole.
// ReadRecord's length check keeps the rest's length from wrapping.
std::optional<TViewerRow> DecodeRow(const TViewerPacket& packet) {
    TViewerRowHead head{};
    if (!ReadRecord(packet, head)) {
        return std::nullopt;
    }
    TViewerRow row;
    row.Image = head.Image;
    row.Header = head.Header != 0;
    row.ColourKind = head.ColourKind;
    std::string_view rest(packet.Data + sizeof(head), packet.Head.Length - sizeof(head));
    for (int i = 0; i < head.TextCount; ++i) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        row.Texts.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return row;
}

}  // namespace

// A field that was never sent reads as an empty string.
std::string TViewerShowRequest::Text(std::uint32_t field) const {
    const auto found = Texts.find(field);
    return found == Texts.end() ? std::string() : found->second;
}

// Data beyond kViewerChunkSize is cut off, so longer texts go through SendText. Only the head and
// the used part of Data are sent.
bool SendViewerPacket(int socket, TViewerPacketKind kind, std::uint32_t field,
                      std::string_view data, std::uint32_t offset, std::uint32_t total,
                      int waitLimitMs) {
    TViewerPacket packet;
    packet.Head = {kViewerMagic,
                   kViewerProtocolVersion,
                   static_cast<std::uint16_t>(kind),
                   field,
                   offset,
                   total,
                   static_cast<std::uint32_t>(std::min(data.size(), kViewerChunkSize))};
    // Empty data may have no address at all, which memcpy must not be given.
    if (packet.Head.Length > 0) {
        std::memcpy(packet.Data, data.data(), packet.Head.Length);
    }
    const std::size_t size = kHeadSize + packet.Head.Length;
    // A peer that stopped reading fills the channel: the write waits for room a bounded time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs);
    for (;;) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE, and MSG_DONTWAIT
        // keeps the send from blocking, so the deadline bounds the wait.
        const ssize_t sent = ::send(socket, &packet, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            // A short send counts as a failure: the reader would see a packet whose Length does
            // not match its size.
            return sent == static_cast<ssize_t>(size);
        }
        if (errno == EINTR) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Any error other than a full channel fails at once; a full channel fails once the
        // deadline has passed.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || left.count() <= 0) {
            return false;
        }
        // The poll's result is not checked: the loop retries the send and checks the deadline
        // again.
        pollfd entry{socket, POLLOUT, 0};
        ::poll(&entry, 1, static_cast<int>(left.count()));
    }
}

// The remaining time is recomputed on each retry after a signal, so interruptions do not stretch
// the timeout. A negative timeout makes poll wait without limit.
TViewerReceive ReceiveViewerPacket(int socket, TViewerPacket& packet, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::max<long long>(0, left.count()));
        }
        pollfd entry{socket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return TViewerReceive::Closed;
        }
        if (ready == 0) {
            return TViewerReceive::Timeout;
        }
        const ssize_t got = ::recv(socket, &packet, sizeof(packet), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A peer that closed makes poll report ready and recv return 0, which reads as Closed.
        if (got <= 0) {
            return TViewerReceive::Closed;
        }
        // The length in the head must match the bytes actually received, so Feed never reads Data
        // past what arrived. A foreign magic or version gives Invalid, not Closed, and the caller
        // decides what follows.
        if (static_cast<std::size_t>(got) < kHeadSize || packet.Head.Magic != kViewerMagic ||
            packet.Head.Version != kViewerProtocolVersion ||
            packet.Head.Length != static_cast<std::size_t>(got) - kHeadSize) {
            return TViewerReceive::Invalid;
        }
        return TViewerReceive::Ok;
    }
}

// The reader resets at ShowBegin and hands the request over at ShowEnd, so this order matters.
// Rows carry their list's index as Field, which the reader checks against its three lists.
bool SendShowRequest(int socket, const TViewerShowRequest& request, int waitLimitMs) {
    const auto send = [&](TViewerPacketKind kind, std::uint32_t field, std::string_view data) {
        return SendViewerPacket(socket, kind, field, data, 0, 0, waitLimitMs);
    };
    if (!send(TViewerPacketKind::ShowBegin, 0, RecordBytes(request.Head))) {
        return false;
    }
    for (const auto& [field, text] : request.Texts) {
        if (!SendText(socket, field, text, waitLimitMs)) {
            return false;
        }
    }
    for (std::uint32_t list = 0; list < request.Lists.size(); ++list) {
        for (const TViewerRow& row : request.Lists[list]) {
            if (!send(TViewerPacketKind::Row, list, EncodeRow(row))) {
                return false;
            }
        }
    }
    return send(TViewerPacketKind::ShowEnd, 0, {});
}

// Uses the default wait limit. Both texts follow OutcomeBegin because the reader clears its texts
// there and files these under this outcome.
bool SendOutcome(int socket, const TViewerOutcome& outcome) {
    return SendViewerPacket(socket, TViewerPacketKind::OutcomeBegin, 0,
                            RecordBytes(outcome.Head)) &&
           SendText(socket, kFieldEmail, outcome.Email) &&
           SendText(socket, kFieldReproduceText, outcome.ReproduceText) &&
           SendViewerPacket(socket, TViewerPacketKind::OutcomeEnd, 0);
}

// ClipboardBegin carries no data; it only opens a run, and the reader accepts a ClipboardEnd only
// after it.
bool SendClipboardText(int socket, std::string_view text, int waitLimitMs) {
    return SendViewerPacket(socket, TViewerPacketKind::ClipboardBegin, 0, {}, 0, 0, waitLimitMs) &&
           SendText(socket, kFieldClipboardText, text, waitLimitMs) &&
           SendViewerPacket(socket, TViewerPacketKind::ClipboardEnd, 0, {}, 0, 0, waitLimitMs);
}

// Each begin packet drops any half-built message and the gathered texts, so a run broken off by a
// new one never mixes fields. A begin whose record is too short leaves nothing pending, and the
// end packet of that run is then ignored.
bool TViewerMessageReader::Feed(const TViewerPacket& packet) {
    switch (static_cast<TViewerPacketKind>(packet.Head.Kind)) {
        case TViewerPacketKind::ShowBegin:
            pendingRequest_.emplace();
            pendingOutcome_.reset();
            texts_.clear();
            if (!ReadRecord(packet, pendingRequest_->Head)) {
                pendingRequest_.reset();
            }
            return false;
        case TViewerPacketKind::OutcomeBegin:
            pendingOutcome_.emplace();
            pendingRequest_.reset();
            texts_.clear();
            if (!ReadRecord(packet, pendingOutcome_->Head)) {
                pendingOutcome_.reset();
            }
            return false;
        case TViewerPacketKind::ClipboardBegin:
            pendingRequest_.reset();
            pendingOutcome_.reset();
            texts_.clear();
            pendingClipboard_ = true;
            return false;
        case TViewerPacketKind::ClipboardEnd:
            if (!pendingClipboard_) {
                return false;
            }
            pendingClipboard_ = false;
            // A clipboard run with no text pieces yields an empty text.
            ClipboardText = texts_[kFieldClipboardText];
            texts_.clear();
            return true;
        case TViewerPacketKind::Text: {
            std::string& text = texts_[packet.Head.Field];
            // A piece is taken only where the text so far ends and within the announced total. A
            // repeated or skipped piece is dropped, and after a gap no later piece matches either.
            if (packet.Head.Offset == text.size() &&
                packet.Head.Offset + packet.Head.Length <= packet.Head.Total) {
                text.append(packet.Data, packet.Head.Length);
            }
            return false;
        }
        case TViewerPacketKind::Row:
            // Rows count only inside a show request and for an existing list. A row that does not
            // decode is skipped, and the rest of the request still arrives.
            if (pendingRequest_ && packet.Head.Field < pendingRequest_->Lists.size()) {
                if (auto row = DecodeRow(packet)) {
                    pendingRequest_->Lists[packet.Head.Field].push_back(std::move(*row));
                }
            }
            return false;
        case TViewerPacketKind::ShowEnd:
            if (!pendingRequest_) {
                return false;
            }
            pendingRequest_->Texts = std::move(texts_);
            // Moving out of an optional leaves it holding a moved-from value, so the reset is what
            // makes a stray second ShowEnd be ignored.
            Request = std::move(pendingRequest_);
            pendingRequest_.reset();
            texts_.clear();
            return true;
        case TViewerPacketKind::OutcomeEnd:
            if (!pendingOutcome_) {
                return false;
            }
            // Text fields that never arrived come out empty through the map's operator[].
            pendingOutcome_->Email = texts_[kFieldEmail];
            pendingOutcome_->ReproduceText = texts_[kFieldReproduceText];
            Outcome = std::move(pendingOutcome_);
            pendingOutcome_.reset();
            texts_.clear();
            return true;
        default:
            return false;
    }
}

}  // namespace zivovaduv
