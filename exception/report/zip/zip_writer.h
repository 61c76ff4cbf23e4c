#pragma once

#include <string>

typedef struct zip zip_t;

namespace zivovaduv {

// Packs the report attachments into one zip archive. Each entry is deflated at level 9 and
// dated with its file's last-write time; with a password every entry gets traditional zip
// encryption. libzip writes the archive when it is closed, so the file appears, and write
// failures show, only then.
class TZipWriter {
  public:
    // Deletes any existing file of that name first: an archive is never appended to. A failed
    // open is not reported here; AddFile then fails.
    TZipWriter(const std::string& fileName, const std::string& password);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Reads the whole disk file now and adds it under nameInZip (8-bit name, stored as is).
    // False when the file cannot be read in full or the entry is refused; the archive stays
    // usable either way. Entry names must be unique within one archive and fit in 65535 bytes.
    bool AddFile(const std::string& fileName, const std::string& nameInZip);

    // Writes the archive; false when it could not be written. The destructor closes an archive
    // still open.
    bool Close();

  private:
    std::string FFileName;
    zip_t* FZip = nullptr;
    std::string FPassword;
};

}  // namespace zivovaduv
