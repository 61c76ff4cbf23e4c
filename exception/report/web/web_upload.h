#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exception/report/web/send_progress.h"

// Uploading the report's files to the developer's web page or FTP folder. Result codes: 0
// success, -1 no transfer library, the HTTP status when it is not 200, 2147483647 when the
// status cannot be read as a number, else the error number of the failing step (ErrorText
// then says why).
namespace zivovaduv {

inline constexpr std::int32_t kUploadNoLibrary = -1;
inline constexpr std::int32_t kUploadStatusNotNumber = 2147483647;

// Files[i] goes out as form field "el_upload_file_<i>" named Names[i]; missing files are
// skipped but keep their number. Fields are "name=value" lines sent first.
std::int32_t HTTPUploadFiles(std::string_view host, std::string_view path, std::string_view user,
                             std::string_view password, std::uint16_t port, bool secure,
                             const std::vector<std::string>& files,
                             const std::vector<std::string>& names,
                             const std::vector<std::string>& fields,
                             const TUploadProgress& progress, std::string& errorText);

// Passive, binary; each existing file is stored as Folder + "/" + the file part of its name.
// A file the server does not confirm is a failure.
std::int32_t FTPUploadFiles(std::string_view host, std::string_view folder, std::string_view user,
                            std::string_view password, std::uint16_t port,
                            const std::vector<std::string>& files,
                            const std::vector<std::string>& names, const TUploadProgress& progress,
                            std::string& errorText);

}  // namespace zivovaduv
