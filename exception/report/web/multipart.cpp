/*
 * Builds the pieces of a multipart/form-data body as strings. Each field or file part starts with
 * "--" and the boundary and ends with CRLF. MultipartEnd closes the body with "--" after the
 * boundary, and MultipartContentType gives the header line that names the boundary.
 */
#include "exception/report/web/multipart.h"

#include <fstream>
#include <sstream>

namespace zivovaduv {

std::string MultipartFieldPart(std::string_view boundary, std::string_view name,
                               std::string_view value) {
    std::string part = "--";
    part += boundary;
    part += "\r\nContent-Disposition: form-data; name=\"";
    part += name;
    // The ";" after the quoted name is part of the expected bytes, as it is after the filename in
    // the file part.
    part += "\";\r\n\r\n";
    part += value;
    part += "\r\n";
    return part;
}

std::string MultipartFilePart(std::string_view boundary, std::string_view name,
                              std::string_view fileName, std::string_view contents) {
    std::string part = "--";
    part += boundary;
    part += "\r\nContent-Disposition: form-data; name=\"";
    part += name;
    part += "\"; filename=\"";
    part += fileName;
    part += "\";\r\nContent-Type: application/octet-stream\r\n\r\n";
    part += contents;
    part += "\r\n";
    return part;
}

std::string MultipartEnd(std::string_view boundary) {
    return "--" + std::string(boundary) + "--\r\n";
}

std::string MultipartContentType(std::string_view boundary) {
    return "Content-Type: multipart/form-data; boundary=" + std::string(boundary);
}

}  // namespace zivovaduv
