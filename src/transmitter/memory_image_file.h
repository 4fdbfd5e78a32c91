// A memory image as text, in the layout the memory map window copies: a header line, then one
// word a line (name, address, value, an empty gap and the verify column), CR LF between lines.
// A saved file adds what the transmitter said of its memory and, last, an integrity line of its
// own:
//   Memory error<TAB>no          (or yes; absent when not known)
//   Read completely<TAB>no       (only for an image the last read did not deliver whole)
//   CRC-32<TAB>0x89ABCDEF        (zlib's CRC-32 of every line before it, each ended by one LF)
// The chip's Checksum word is kept as data: the chip computes it by a rule of its own, which the
// program neither knows nor needs.
// Stateless; callable from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class T_DeviceMemory;

namespace memory_image_file {

// The largest file taken for a memory image; an image is some 700 bytes.
constexpr qsizetype MaxFileSize = 64 * 1024;

// What the transmitter reported of its memory with the image. A file of an image it reported a
// memory error with is a record only, never written back.
enum class MemoryState { Unknown, Sound, Error };

// The image's 24 words; the verify column stays empty.
QString text(const T_DeviceMemory &image);

// The whole saved file: the words, the memory state when known, a note when the image is not
// complete, and the integrity line.
QString file_text(const T_DeviceMemory &image, MemoryState memory);

// Reads the words of `text` into `image`, found by their address column; every other line is
// passed over. The image counts as complete only when every writable word was given exactly
// once. Returns the reason when the text is no memory image at all, else empty.
QString parse(const QString &text, T_DeviceMemory &image);

// Files written before the integrity line (release 1.3 and earlier) were taken only when their
// Checksum word was this CRC-16 of words 0x00 to 0x16 (polynomial 0x1021, start 0xFFFF, high
// byte first), and are still read by that rule alone. Not a transmitter's rule: a chip may keep
// another checksum, so nothing else is judged by it.
uint16_t earlier_release_checksum(const T_DeviceMemory &image);

// The checked read of a saved image, which may be written back to a transmitter. With an
// integrity line: the line matches, every word 0x00 to 0x17 is in it exactly once, the image was
// read whole and the transmitter reported no memory error with it. Without one: every word once
// and the Checksum line that of the earlier release's rule. Returns the reason in one line when
// it is not such an image, else empty.
QString read(const QByteArray &bytes, T_DeviceMemory &image);

// Whole-or-nothing save, and the checked read of a saved file; both return the reason of a
// failure, the read's prefixed with the file name.
QString save(const QString &fileName, const T_DeviceMemory &image, MemoryState memory);
QString load(const QString &fileName, T_DeviceMemory &image);

} // namespace memory_image_file
