// Where things lie in a dBASE data file's header and field descriptors, and in a memo file's first
// block: the one place the engine's readers and writers take their byte offsets from.
//
// Data file header (little-endian; levels III and IV, 32 bytes; level 7 has 68 bytes before its
// descriptors):
//
//   offset  size  what
//   0       1     version: 0x03 dBASE III/IV, 0x83 III with memo, 0x8B IV with memo, 0x04 level 7, ...
//   1       3     date of the last update, YY MM DD
//   4       4     record count
//   8       2     header length, descriptors and their 0x0D terminator included
//   10      2     record length, deleted flag included
//   12      2     save mark (this engine: 'K' 'a' while a single append outside a unit of work is
//                 between its first and its last write, 'K' 'e' while a change in place is, the old
//                 record kept after the end mark; 'K' 'w' from earlier builds; 0 otherwise, as dBASE
//                 leaves it)
//   14      1     unfinished-unit flag (this engine: a unit of work is being applied; 0 otherwise)
//   16      4     change counter (this engine: bumped by every in-place write, so a second process
//                 sees a change that leaves the count alone; dBASE leaves it zero)
//   20      8     while marked: the hash of the record the save writes (0 otherwise)
//   28      1     production index flag (always written 0: no index file of ours is trusted)
//   29      1     language driver (0xC8: Windows-1250)
//
// Field descriptor (32 bytes; level 7: 48 bytes):
//
//   offset  size  what                  level 7
//   0       11    name, zero padded     32 bytes
//   11      1     type (C N F D L M)    offset 32
//   16      1     length                offset 33
//   17      1     decimals              offset 34
//
// The descriptors end with 0x0D; then come the records, each a deleted-flag byte (' ' or '*')
// followed by the fields, and the file ends with the 0x1A end mark.
//
// Memo file, block 0: bytes 0-3 the next free block, bytes 8-15 the file's stem, bytes 20-21 the
// block size (dBASE IV). A dBASE IV memo starts FF FF 08 00 followed by the length of its data plus
// these 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dbase::layout {

inline constexpr std::size_t HeaderSize = 32;
inline constexpr std::size_t Level7HeaderSize = 68;
inline constexpr std::size_t VersionAt = 0;
inline constexpr std::size_t UpdateDateAt = 1; // YY, MM, DD
inline constexpr std::size_t RecordCountAt = 4;
inline constexpr std::size_t HeaderLengthAt = 8;
inline constexpr std::size_t RecordLengthAt = 10;
inline constexpr std::size_t WriteMarkAt = 12;
inline constexpr unsigned char WriteMark[2] = {'K', 'w'}; // earlier builds: any single save
inline constexpr unsigned char AppendMark[2] = {'K', 'a'};
inline constexpr unsigned char InPlaceMark[2] = {'K', 'e'};
inline constexpr std::size_t SavedHashAt = 20;
inline constexpr std::size_t UnfinishedFlagAt = 14;
inline constexpr std::size_t ChangeCounterAt = 16;
inline constexpr std::size_t ProductionIndexAt = 28;
inline constexpr std::size_t LanguageDriverAt = 29;

inline constexpr std::size_t DescriptorSize = 32;
inline constexpr std::size_t Level7DescriptorSize = 48;
inline constexpr std::size_t NameLength = 11;
inline constexpr std::size_t Level7NameLength = 32;
inline constexpr std::size_t TypeAt = 11;
inline constexpr std::size_t LengthAt = 16;
inline constexpr std::size_t DecimalsAt = 17;
inline constexpr std::size_t Level7TypeAt = 32;
inline constexpr std::size_t Level7LengthAt = 33;
inline constexpr std::size_t Level7DecimalsAt = 34;

inline constexpr unsigned char DescriptorEnd = 0x0D;
inline constexpr unsigned char EndOfFile = 0x1A;
inline constexpr unsigned char VersionPlain = 0x03;
inline constexpr unsigned char VersionWithMemo = 0x8B;
inline constexpr unsigned char VersionLevel3Memo = 0x83;
inline constexpr unsigned char Cp1250Driver = 0xC8;

inline constexpr std::size_t MemoNextFreeAt = 0;
inline constexpr std::size_t MemoStemAt = 8;
inline constexpr std::size_t MemoBlockSizeAt = 20;
inline constexpr std::size_t MemoBlockHeader = 8; // FF FF 08 00 and the length

inline std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline bool writeMarked(const unsigned char* header) {
    const unsigned char kind = header[WriteMarkAt + 1];
    return header[WriteMarkAt] == WriteMark[0] &&
           (kind == WriteMark[1] || kind == AppendMark[1] || kind == InPlaceMark[1]);
}
inline std::uint64_t le64(const unsigned char* p) {
    return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}
inline void putLe64(char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putLe16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

} // namespace dbase::layout
