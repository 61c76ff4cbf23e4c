#pragma once

#include <cstdint>
#include <string>

namespace zivovaduv {

// Packs the report attachments into one zip archive, written as it goes: each entry goes to
// the file when it is added, the central directory when the archive is closed. Entries are
// deflated at level 9 and dated with their file's last-write time; with a password every entry
// gets traditional zip encryption. No zip64: an entry that would take the archive past the
// format's 32-bit sizes and offsets or 65535 entries is refused.
class TZipWriter {
  public:
    // Deletes any existing file of that name first: an archive is never appended to. A failed
    // open is not reported here; AddFile and Close then fail.
    TZipWriter(const std::string& fileName, const std::string& password);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Reads the whole disk file and writes it as a new entry named nameInZip (8-bit name,
    // stored as is; a name already used gives a second entry). False when the file cannot be
    // read in full, the entry does not fit the format or cannot be written; the archive then
    // holds nothing of it and stays usable.
    bool AddFile(const std::string& fileName, const std::string& nameInZip);

    // Writes the central directory and closes the file; false when that failed or the archive
    // was never open or is already closed. The destructor closes an archive still open.
    bool Close();

  private:
    int FFile = -1;
    std::string FPassword;
    // Where the next entry, and in the end the central directory, starts.
    std::uint64_t FOffset = 0;
    std::string FCentralDirectory;
    std::uint32_t FEntryCount = 0;
};

}  // namespace zivovaduv
