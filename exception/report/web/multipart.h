#pragma once

#include <string>
#include <string_view>

// Pieces of a "multipart/form-data" body, byte for byte as the receiving pages expect them.
namespace zivovaduv {

std::string MultipartFieldPart(std::string_view boundary, std::string_view name,
                               std::string_view value);
// FileName is the name the server is told; Contents the file's bytes.
std::string MultipartFilePart(std::string_view boundary, std::string_view name,
                              std::string_view fileName, std::string_view contents);
std::string MultipartEnd(std::string_view boundary);
std::string MultipartContentType(std::string_view boundary);

}  // namespace zivovaduv
