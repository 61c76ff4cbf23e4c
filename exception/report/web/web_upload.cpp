/*
 * Uploads report files over HTTP(S) as one multipart form post, or over FTP with one request per
 * file, each call using a TCurlTransfer of its own. Both functions first check that the transfer
 * library loaded. They then report progress in three stages: 0 with the total before connecting, 1
 * once connected, and 2 with the bytes sent while uploading. Each transfer gets the process-wide
 * proxy that HTTPProxy returns. Errors come back as the codes the header lists, with ErrorText
 * taken from the transfer or from the HTTP status line.
 */
#include "exception/report/web/web_upload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "exception/base/crypto/base64.h"
#include "exception/base/utils/paths.h"
#include "exception/report/web/curl_transfer.h"
#include "exception/report/web/http_proxy.h"
#include "exception/report/web/multipart.h"
#include "exception/report/web/web_url.h"

namespace zivovaduv {

namespace {

// Upload progress moves in steps of this many bytes, and the body is handed to the transfer in
// blocks of this size.
constexpr std::size_t kUploadBlock = 1024;

// Progress counts are 32-bit, so a body over 4 GiB reports UINT32_MAX as its total.
std::uint32_t Clamp32(std::size_t value) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(value, UINT32_MAX));
}

std::string NameOf(std::string_view line) {
    return std::string(line.substr(0, line.find('=')));
}

// The value of the first line named Name, as a name=value list reads it.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && std::string_view(line).substr(0, equals) == name) {
            return line.substr(equals + 1);
        }
    }
    return {};
}

// Splits at the last "/" or "\", so both "dir\a.zip" and "/tmp/a.zip" give "a.zip".
std::string FilePart(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The remote name as the path of an FTP address: a leading "/" stays an absolute path.
std::string FTPURLPath(std::string_view remoteName) {
    // A "/" is kept only past the first byte, so a leading one becomes "%2F": "/in/r zip" gives
    // "%2Fin/r%20zip". Every other byte outside the kept set, including any byte of 128 or more,
    // becomes "%" and two upper-case hex digits.
    std::string path;
    for (std::size_t i = 0; i < remoteName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(remoteName[i]);
        if ((c == '/' && i > 0) ||
            (c < 128 && (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'))) {
            path += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
    }
    return path;
}

void ApplyProcessProxy(TCurlTransfer& transfer, std::string_view host) {
    const THTTPProxySettings proxy = HTTPProxy();
    transfer.SetProxy(proxy.Text, proxy.User, proxy.Password, host);
}

}  // namespace

std::int32_t HTTPUploadFiles(std::string_view host, std::string_view path, std::string_view user,
                             std::string_view password, std::uint16_t port, bool secure,
                             const std::vector<std::string>& files,
                             const std::vector<std::string>& names,
                             const std::vector<std::string>& fields,
                             const TUploadProgress& progress, std::string& errorText) {
    // Cleared first, so a success leaves no text from an earlier call.
    errorText.clear();
    TCurlTransfer transfer;
    if (!transfer.Valid()) {
        return kUploadNoLibrary;
    }
    // The whole body is built in memory before sending: the form fields first, then one part for
    // each readable file.
    const std::string boundary = MultipartBoundary();
    std::string body;
    for (const std::string& line : fields) {
        const std::string name = NameOf(line);
        // ValueOf looks the name up again, so a line without "=" finds no value and goes out as an
        // empty field.
        body += MultipartFieldPart(boundary, name, ValueOf(fields, name));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file that exists but cannot be read is skipped the same way. The part is named
        // names[i] when one is given, else the file part of the path.
        if (!FileExists(files[i])) {
            continue;
        }
        if (const std::optional<std::string> contents = ReadWholeFile(files[i])) {
            body += MultipartFilePart(boundary, "el_upload_file_" + std::to_string(i),
                                      i < names.size() ? names[i] : FilePart(files[i]), *contents);
        }
    }
    body += MultipartEnd(boundary);
    // The total is the size of the whole multipart body, boundaries and part headers included, not
    // the sum of the file sizes.
    const std::uint32_t total = Clamp32(body.size());
    progress(0, total, 0);

    std::vector<std::string> headers{MultipartContentType(boundary)};
    // The Basic credentials go in as a header of their own, so they are sent with the first
    // request.
    if (!user.empty() || !password.empty()) {
        headers.push_back("Authorization: Basic " +
                          Base64EncodeString(std::string(user) + ":" + std::string(password)));
    }
    // An empty "Expect:" stops libcurl from adding "Expect: 100-continue" to the post and waiting
    // for the server's interim answer.
    headers.push_back("Expect:");
    transfer.SetHeaders(headers);
    ApplyProcessProxy(transfer, host);
    const std::string url =
        std::string(secure ? "https://" : "http://") + std::string(host) + ":" +
        std::to_string(port) + "/" +
        std::string(path.empty() || path.front() != '/' ? path : path.substr(1));
    transfer.SetOption(CURLOPT_URL, url.c_str());
    transfer.SetOption(CURLOPT_POST, 1L);
    transfer.SetOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    transfer.SetOnConnected([&] { progress(1, total, 0); });
    transfer.SetUploadBody(&body, kUploadBlock, [&](std::size_t sent) {
        // Bytes sent are rounded up to whole blocks and capped at the body size: with an 1800-byte
        // body, 1500 bytes sent gives 2048, reported as 1800.
        const std::size_t blocks = (sent + kUploadBlock - 1) / kUploadBlock;
        progress(2, total, Clamp32(std::min(blocks * kUploadBlock, body.size())));
    });
    std::string answer;
    // The server's answer is collected but not examined here; only the status decides the result.
    transfer.SetDownload(&answer, {});

    const int code = transfer.Perform();
    std::int32_t result = 0;
    // A "200 OK" whose answer was then cut off (the connection lost, the answer stalled) does
    // not say that the script took the report: the server may have answered before it had
    // the whole upload.
    const bool cutAfterOK = code != CURLE_OK && transfer.StatusCode() == 200;
    // A transfer error with status 0 returns the transfer's own error, unless AnswerUnreadable
    // says an answer came that could not be read. That case, and any error with a status other
    // than 0 or 200, falls through to the checks below, which give 2147483647 for status 0 or the
    // status itself.
    if (cutAfterOK ||
        (code != CURLE_OK && transfer.StatusCode() == 0 && !transfer.AnswerUnreadable(code))) {
        const TInternetError error = transfer.Error(code);
        errorText = error.Text;
        return error.Code;
    }
    if (transfer.StatusCode() == 0) {
        result = kUploadStatusNotNumber;
    } else if (transfer.StatusCode() != 200) {
        result = transfer.StatusCode();
    }
    // For any non-zero result, errorText holds the status text; a 200 leaves it empty.
    if (result != 0) {
        errorText = transfer.StatusText();
    }
    return result;
}

std::int32_t FTPUploadFiles(std::string_view host, std::string_view folder, std::string_view user,
                            std::string_view password, std::uint16_t port,
                            const std::vector<std::string>& files,
                            const std::vector<std::string>& names, const TUploadProgress& progress,
                            std::string& errorText) {
    errorText.clear();
    // Checked before the library, so an empty list succeeds even when the library is missing.
    if (files.empty()) {
        return 0;
    }
    TCurlTransfer transfer;
    if (!transfer.Valid()) {
        return kUploadNoLibrary;
    }
    // The total is the sum of the existing files' sizes; unlike the HTTP upload, no framing is
    // counted.
    std::size_t totalBytes = 0;
    for (const std::string& file : files) {
        std::error_code error;
        if (FileExists(file)) {
            totalBytes += std::filesystem::file_size(file, error);
        }
    }
    const std::uint32_t total = Clamp32(totalBytes);
    progress(0, total, 0);

    ApplyProcessProxy(transfer, host);
    // When a proxy is set, the FTP session runs through it as a CONNECT tunnel.
    if (!HTTPProxy().Text.empty()) {
        transfer.SetOption(CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
    // Credentials are set only when there is a user; a password on its own is not sent.
    if (!user.empty()) {
        transfer.SetOption(CURLOPT_USERNAME, std::string(user).c_str());
        transfer.SetOption(CURLOPT_PASSWORD, std::string(password).c_str());
    }
    transfer.SetOption(CURLOPT_UPLOAD, 1L);
    // NOCWD makes libcurl send the whole path in one command instead of changing folders one step
    // at a time.
    transfer.SetOption(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    transfer.SetOption(CURLOPT_TRANSFERTEXT, 0L);
    // The same transfer is reused for every file and may report a connection each time; the flag
    // limits stage 1 to the first.
    bool connected = false;
    transfer.SetOnConnected([&] {
        if (!connected) {
            connected = true;
            progress(1, total, 0);
        }
    });

    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::optional<std::string> read =
            FileExists(files[i]) ? ReadWholeFile(files[i]) : std::nullopt;
        if (!read) {
            continue;
        }
        const std::string& contents = *read;
        std::string remote(folder);
        // Folder "in" and name "C:\x\r.zip" give "in/r.zip"; an empty folder leaves just the file
        // part, relative to the login folder.
        if (!remote.empty() && remote.back() != '/') {
            remote += '/';
        }
        remote += FilePart(i < names.size() ? names[i] : files[i]);
        const std::string url =
            "ftp://" + std::string(host) + ":" + std::to_string(port) + "/" + FTPURLPath(remote);
        transfer.SetOption(CURLOPT_URL, url.c_str());
        transfer.SetOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(contents.size()));
        // Progress counts only the current file's bytes, in whole blocks and not capped, while the
        // total covers all files.
        transfer.SetUploadBody(&contents, kUploadBlock, [&](std::size_t sent) {
            const std::size_t blocks = (sent + kUploadBlock - 1) / kUploadBlock;
            progress(2, total, Clamp32(blocks * kUploadBlock));
        });
        const int code = transfer.Perform();
        // The first failing file ends the upload: files sent before it stay on the server, and
        // later ones are not tried.
        if (code != CURLE_OK) {
            const TInternetError error = transfer.Error(code);
            errorText = error.Text;
            return error.Code;
        }
    }
    // Also 0 when every file was skipped as missing or unreadable.
    return 0;
}

}  // namespace zivovaduv
