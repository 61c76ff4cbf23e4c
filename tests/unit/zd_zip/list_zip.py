"""Lists a zip archive the way Python's zipfile reads it, one entry per line:
name bytes in hex, compression method, encrypted flag, DOS date and time, size, MD5 of the
content; "refused" when the content cannot be read with the given password."""
import hashlib
import sys
import zipfile
import zlib

archive = zipfile.ZipFile(sys.argv[1])
if len(sys.argv) > 2:
    archive.setpassword(sys.argv[2].encode("latin-1"))
for info in archive.infolist():
    encoding = "utf-8" if info.flag_bits & 0x800 else "cp437"
    fields = [
        info.filename.encode(encoding).hex(),
        str(info.compress_type),
        str(info.flag_bits & 1),
        "%04d-%02d-%02d %02d:%02d:%02d" % info.date_time,
        str(info.file_size),
    ]
    try:
        fields.append(hashlib.md5(archive.read(info)).hexdigest())
    # A wrong password passes the one-byte check one time in 256; the garbage it then
    # decrypts fails to inflate or fails the CRC.
    except (RuntimeError, zipfile.BadZipFile, zlib.error):
        fields.append("refused")
    print(" ".join(fields))
