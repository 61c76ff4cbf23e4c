"""Walks the local headers of a zip archive and, for each encrypted entry, decrypts the 12-byte
encryption header with the traditional zip cipher written out here, apart from any library.
One line per entry: name bytes in hex, high byte of the CRC-32, last decrypted header byte,
high byte of the DOS time, the header as stored (hex)."""
import struct
import sys

TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    TABLE.append(c)


def crc_byte(crc, byte):
    return TABLE[(crc ^ byte) & 0xFF] ^ (crc >> 8)


class Keys:
    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for byte in password:
            self.update(byte)

    def update(self, byte):
        k0, k1, k2 = self.keys
        k0 = crc_byte(k0, byte)
        k1 = ((k1 + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k2 = crc_byte(k2, k1 >> 24)
        self.keys = [k0, k1, k2]

    def decrypt(self, byte):
        temp = self.keys[2] | 2
        plain = byte ^ (((temp * (temp ^ 1)) >> 8) & 0xFF)
        self.update(plain)
        return plain


data = open(sys.argv[1], "rb").read()
password = sys.argv[2].encode("latin-1")
offset = 0
while data[offset:offset + 4] == b"PK\x03\x04":
    (flags, dos_time, crc, stored, name_length, extra_length) = struct.unpack(
        "<6xH2xH2xII4xHH", data[offset:offset + 30])
    name = data[offset + 30:offset + 30 + name_length]
    start = offset + 30 + name_length + extra_length
    if flags & 1:
        header = data[start:start + 12]
        keys = Keys(password)
        check = [keys.decrypt(byte) for byte in header][11]
        print(name.hex(), "%02x" % (crc >> 24), "%02x" % check, "%02x" % (dos_time >> 8),
              header.hex())
    offset = start + stored
