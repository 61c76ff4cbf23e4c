#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The report mail as the SMTP client writes it: a multipart/mixed message with the text
// first and each attached file in Base64.
namespace zivovaduv {

inline constexpr std::string_view kMimeBoundary = "=_gxvmyuymxnyxrbovoszosgnpki";
inline constexpr std::size_t kBase64LineLength = 80;
// Written after the tick count in Message-ID.
inline constexpr std::string_view kMessageIdDomain = "zivovaduv.mail";

using TDisplayNameFunction = std::function<std::string(const std::string& fileName)>;

// The file's bytes in Base64, in lines of 80 characters each followed by CR LF but the last,
// shorter one. A missing or empty-named file gives an empty text.
std::string EncodeFileBase64Lines(const std::string& fileName);

// The MIME part of one file, sent under DisplayName.
std::string BuildAttachmentPart(const std::string& fileName, std::string_view displayName);
// One part per existing file of Files, then of ExtraFiles (names trimmed).
std::string BuildAttachmentParts(const std::vector<std::string>& files,
                                 const std::vector<std::string>& extraFiles,
                                 const TDisplayNameFunction& displayName);

// The text part with Body, then the attachment parts and the closing boundary. A body with
// characters outside plain ASCII is declared as 8-bit Windows-1252 text.
std::string BuildMessageBody(std::string_view body, std::string_view attachmentParts);

// The "From:" text: a bare address gets the owner's name in double quotes before it in
// angle brackets; a sender already written with a name or brackets stays. Control
// characters are folded.
std::string FromHeader(std::string_view sender, std::string_view ownerName);
// The address between "<" and ">" of a From text written with a display name, else the
// whole text.
std::string EnvelopeAddress(std::string_view from);

// Headers and MessageBody, up to but without the final ".". A subject with characters outside
// plain ASCII goes as encoded words of Windows-1252.
std::string BuildMessageText(std::string_view date, std::string_view from, std::string_view subject,
                             std::string_view recipient, std::uint32_t tickCount,
                             std::string_view messageBody);

// Text ready for the DATA command: every line ends in CR LF, and a line starting with "."
// gets a second one, so no typed text can end the message early or be read as a command.
std::string PrepareDataText(std::string_view text);

}  // namespace zivovaduv
