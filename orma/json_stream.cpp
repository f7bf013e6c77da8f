#include "json_stream.h"

JsonStream& JsonStream::integer(std::int64_t value) {
    char digits[24];
    char* at = digits + sizeof digits;
    // The magnitude as unsigned, so that the least 64-bit value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    mBuffer.append(at, static_cast<std::size_t>(digits + sizeof digits - at));
    return spill();
}

void JsonStream::flush() {
    if (!mBuffer.empty()) std::fwrite(mBuffer.data(), 1, mBuffer.size(), mOut);
    mBuffer.clear();
}
