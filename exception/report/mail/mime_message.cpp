/*
 * Assembles the text of the SMTP report mail from its pieces. Attachments become Base64 parts,
 * BuildMessageBody puts the text part first and closes the multipart, and BuildMessageText adds
 * the headers for one recipient. PrepareDataText then makes the result fit the DATA command.
 * FromHeader and EnvelopeAddress derive the From header and the MAIL FROM address from the
 * configured sender.
 */
#include "exception/report/mail/mime_message.h"

#include <algorithm>

#include "exception/base/crypto/base64.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/files/report_files.h"

namespace zivovaduv {

namespace {

std::string BoundaryLine() {
    return "--" + std::string(kMimeBoundary);
}

bool IsPlainASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A header value outside plain ASCII as encoded words of the library's code page (RFC 2047),
// each short enough for a header line; a plain value stays as it is.
std::string HeaderText(std::string_view text) {
    if (IsPlainASCII(text)) {
        return std::string(text);
    }
    // In this Q encoding a space becomes "_", printable ASCII other than "=", "?" and "_" stays,
    // and any other byte becomes "=" and two hex digits; for example, "Café" gives
    // "=?windows-1252?Q?Caf=E9?=".
    constexpr std::string_view kStart = "=?windows-1252?Q?";
    constexpr std::size_t kWordLength = 60;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string header;
    std::string word;
    const auto close = [&] {
        // Each word after the first starts a folded line (CR LF and a space), so a long subject
        // spans several header lines.
        header += (header.empty() ? "" : "\r\n ") + std::string(kStart) + word + "?=";
        word.clear();
    };
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            word += '_';
        } else if (byte > 32 && byte < 127 && c != '=' && c != '?' && c != '_') {
            word += c;
        } else {
            word += '=';
            word += kHex[byte >> 4];
            word += kHex[byte & 15];
        }
        // The check comes after the append, so a three-character escape added at 59 characters
        // lets a word reach 62.
        if (word.size() >= kWordLength) {
            close();
        }
    }
    if (!word.empty()) {
        close();
    }
    return header;
}

}  // namespace

std::string EncodeFileBase64Lines(const std::string& fileName) {
    const std::string encoded = Base64EncodeString(LoadTextFile(fileName));
    std::string lines;
    lines.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2);
    for (std::size_t at = 0; at < encoded.size(); at += kBase64LineLength) {
        lines.append(encoded, at, kBase64LineLength);
        // A line gets CR LF when more text follows or when it is a full 80 characters: 200
        // characters give 80+CRLF, 80+CRLF, 40, while 160 give two lines, both ended.
        if (at + kBase64LineLength < encoded.size() || encoded.size() - at == kBase64LineLength) {
            lines += "\r\n";
        }
    }
    return lines;
}

std::string BuildAttachmentPart(const std::string& fileName, std::string_view displayName) {
    // Only the extension decides the type, case-insensitively: "shot.png" is image/png, anything
    // else is application/octet-stream.
    const std::string type =
        UpperCase(ExtractFileExt(fileName)) == ".PNG" ? "image/png" : "application/octet-stream";
    const std::string name(displayName);
    // Each part begins with CR LF and its boundary line and ends with CR LF after the Base64, so
    // parts can be joined back to back; the display name goes unencoded into both name and
    // filename.
    return "\r\n" + BoundaryLine() + "\r\nContent-Type: " + type + ";\r\n" + "        name=\"" +
           name + "\"\r\n" +
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\r\n" +
           "        filename=\"" + name + "\"\r\n" + "\r\n" + EncodeFileBase64Lines(fileName) +
           "\r\n";
}

std::string BuildAttachmentParts(const std::vector<std::string>& files,
                                 const std::vector<std::string>& extraFiles,
                                 const TDisplayNameFunction& displayName) {
    std::string parts;
    auto add = [&](const std::string& fileName) {
        if (!fileName.empty() && FileExists(fileName)) {
            parts += BuildAttachmentPart(fileName, displayName(fileName));
        }
    };
    for (const std::string& fileName : files) {
        add(fileName);
    }
    for (const std::string& fileName : extraFiles) {
        // Only ExtraFiles names are trimmed; Files names are used as given.
        add(Trim(fileName));
    }
    return parts;
}

std::string BuildMessageBody(std::string_view body, std::string_view attachmentParts) {
    // A text with accents names its code page, so that the reader's mail program shows them.
    const std::string_view textPart =
        IsPlainASCII(body) ? "Content-Type: text/plain\r\nContent-Transfer-Encoding: 7bit"
                           : "Content-Type: text/plain; charset=windows-1252\r\n"
                             "Content-Transfer-Encoding: 8bit";
    // The layout is the preamble, the boundary, the text headers, a blank line, the body and CR
    // LF, then the attachment parts and the closing boundary with its trailing "--".
    return "This is a multi-part message in MIME format\r\n\r\n" + BoundaryLine() + "\r\n" +
           std::string(textPart) + "\r\n\r\n" + std::string(body) + "\r\n" +
           std::string(attachmentParts) + BoundaryLine() + "--\r\n";
}

std::string FromHeader(std::string_view sender, std::string_view ownerName) {
    if (sender.find('"') == std::string_view::npos && sender.find('<') == std::string_view::npos) {
        return SqueezeControlChars("\"" + std::string(ownerName) + "\" <" + std::string(sender) +
                                   ">");
    }
    return SqueezeControlChars(sender);
}

std::string EnvelopeAddress(std::string_view from) {
    const std::size_t open = from.rfind('<');
    if (open != std::string_view::npos) {
        const std::size_t close = from.find('>', open);
        if (close != std::string_view::npos) {
            return std::string(from.substr(open + 1, close - open - 1));
        }
    }
    return std::string(from);
}

std::string BuildMessageText(std::string_view date, std::string_view from, std::string_view subject,
                             std::string_view recipient, std::uint32_t tickCount,
                             std::string_view messageBody) {
    // The To header names only this one recipient; the Message-ID is the tick count at sending
    // time followed by the fixed domain.
    return "Date: " + std::string(date) + "\r\nFrom: " + std::string(from) +
           "\r\nSubject: " + HeaderText(SqueezeControlChars(subject)) + "\r\nTo: <" +
           SqueezeControlChars(recipient) + ">\r\n" + "Content-Type: multipart/mixed; boundary=\"" +
           std::string(kMimeBoundary) + "\";\r\nMIME-Version: 1.0\r\n" + "Message-ID: <" +
           std::to_string(tickCount) + "@" + std::string(kMessageIdDomain) + ">\r\n\r\n" +
           std::string(messageBody);
}

std::string PrepareDataText(std::string_view text) {
    std::string data;
    data.reserve(text.size() + text.size() / 32);
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF, a lone CR and a lone LF each become one CR LF; LF followed by CR counts as two
        // breaks.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            data += "\r\n";
            lineStart = true;
            continue;
        }
        // Dot-stuffing turns "a\n.b" into "a\r\n..b", so no line of the text can be a lone ".".
        if (lineStart && c == '.') {
            data += '.';
        }
        data += c;
        lineStart = false;
    }
    return data;
}

}  // namespace zivovaduv
