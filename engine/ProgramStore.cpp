/*
 * Keeps values by key in two flash sectors, each a log of records that grows until the live ones
 * are copied to the other sector. Put gathers records in batch_; Commit writes them with a commit
 * record behind them. Scanning takes up only what a commit record closes, so a batch cut off
 * half-way leaves the earlier values in force. Load sets the active sector, its index and its end,
 * on which Get and Commit rely.
 */
#include "engine/ProgramStore.h"

#include "engine/Crc.h"

#include <cstring>

namespace engine {

namespace {

constexpr std::uint32_t kMagic = 0x53505342; // "BSPS"
constexpr std::size_t kHeader = 8;           // magic, generation
constexpr std::size_t kRecordHead = 8;       // key, size, CRC-16, zero
constexpr std::uint16_t kCommitKey = 0xFFFE;

// Rounds up to whole flash words: with a word of 8 bytes, 9 gives 16, 8 stays 8 and 0 stays 0.
std::size_t Padded(std::size_t size) {
    return (size + IFlash::kWord - 1) / IFlash::kWord * IFlash::kWord;
}

std::uint16_t Half(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Full(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(Half(p)) | static_cast<std::uint32_t>(Half(p + 2)) << 16;
}

void PutHalf(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A record's head and value, padded with 0xFF so that the padding stays as erased flash.
std::size_t MakeRecord(std::uint16_t key, const std::uint8_t* data, std::size_t size,
                       std::uint8_t* out) {
    PutHalf(out, key);
    PutHalf(out + 2, static_cast<std::uint16_t>(size));
    if (size)
        std::memcpy(out + kRecordHead, data, size);
    // The CRC runs over the value first, then over key and size; ScanSector has to take them in
    // the same order.
    PutHalf(out + 4, Crc16(out, 4, Crc16(out + kRecordHead, size)));
    PutHalf(out + 6, 0);
    const std::size_t whole = kRecordHead + Padded(size);
    std::memset(out + kRecordHead + size, 0xFF, whole - kRecordHead - size);
    return whole;
}

} // namespace

ProgramStore::Scan ProgramStore::ScanSector(int sector, std::uint32_t* index) {
    Scan scan;
    std::memset(index, 0, sizeof(std::uint32_t) * kKeys);
    const std::uint8_t* s = flash_.Sector(sector);
    const std::size_t limit = flash_.SectorSize();
    if (Full(s) != kMagic)
        return scan;
    scan.generation = Full(s + 4);
    std::memset(pending_, 0, sizeof pending_);
    std::size_t at = kHeader;
    while (at + kRecordHead <= limit) {
        const std::uint16_t key = Half(s + at);
        const std::size_t size = Half(s + at + 2);
        // Checked before the CRC, so that a damaged size cannot lead the reading past the sector.
        // The scan ends at an unsound record, as only its size tells where the next one starts.
        if (size > kMaxValue || at + kRecordHead + Padded(size) > limit)
            break;
        if (Half(s + at + 4) != Crc16(s + at, 4, Crc16(s + at + kRecordHead, size)))
            break;
        if (key == kCommitKey) {
            // pending_ is not cleared between batches, so each commit carries the earlier keys
            // along, and a later record of a key replaces the one before.
            std::memcpy(index, pending_, sizeof pending_);
            scan.sound = true;
            scan.end = at + kRecordHead;
        } else if (key < kKeys) {
            // Offset plus one, so that 0 can mean no record: the first record, at offset 8, is
            // kept as 9.
            pending_[key] = static_cast<std::uint32_t>(at + 1);
        }
        at += kRecordHead + Padded(size);
    }
    if (!scan.sound)
        return scan;
    scan.clean = true;
    // Remains of a cut-off batch after the last commit make the sector unfit for appending, and
    // Commit then compacts instead.
    for (std::size_t i = scan.end; i < limit && scan.clean; ++i)
        scan.clean = s[i] == 0xFF;
    return scan;
}

void ProgramStore::Load() {
    active_ = -1;
    generation_ = 0;
    std::memset(index_, 0, sizeof index_);
    for (int sector = 0; sector < 2; ++sector) {
        const Scan scan = ScanSector(sector, scratch_);
        // A sector without a commit is passed over whatever its generation, so a compaction cut
        // off half-way leaves the old sector active.
        if (!scan.sound || (active_ >= 0 && scan.generation <= generation_))
            continue;
        active_ = sector;
        generation_ = scan.generation;
        end_ = scan.end;
        clean_ = scan.clean;
        std::memcpy(index_, scratch_, sizeof index_);
    }
}

bool ProgramStore::Get(std::uint16_t key, const std::uint8_t*& data, std::size_t& size) const {
    if (active_ < 0 || key >= kKeys || index_[key] == 0)
        return false;
    const std::uint8_t* record = flash_.Sector(active_) + index_[key] - 1;
    size = Half(record + 2);
    // Points into the sector, not to a copy, so it holds only until a compaction erases that
    // sector.
    data = record + kRecordHead;
    return true;
}

bool ProgramStore::Put(std::uint16_t key, const std::uint8_t* data, std::size_t size) {
    // Two heads are counted, one for this record and one for the commit record to come. A refused
    // value leaves the batch as it was.
    if (key >= kKeys || size > kMaxValue || batchSize_ + 2 * kRecordHead + Padded(size) > kMaxBatch)
        return false;
    batchSize_ += MakeRecord(key, data, size, batch_ + batchSize_);
    return true;
}

bool ProgramStore::Write(int sector, std::size_t& at, const std::uint8_t* data, std::size_t size) {
    if (at + size > flash_.SectorSize() || !flash_.Program(sector, at, data, size))
        return false;
    at += size;
    return true;
}

bool ProgramStore::AppendBatch(int sector, std::size_t& at) {
    std::uint8_t commit[kRecordHead];
    MakeRecord(kCommitKey, nullptr, 0, commit);
    return Write(sector, at, batch_, batchSize_) && Write(sector, at, commit, sizeof commit);
}

bool ProgramStore::Compact() {
    // The active sector is left untouched until the new one is complete. With none active (-1) the
    // target is sector 0 and there is nothing to copy.
    const int target = active_ == 0 ? 1 : 0;
    if (!flash_.Erase(target))
        return false;
    std::uint8_t header[kHeader];
    PutHalf(header, static_cast<std::uint16_t>(kMagic));
    PutHalf(header + 2, static_cast<std::uint16_t>(kMagic >> 16));
    const std::uint32_t next = generation_ + 1;
    PutHalf(header + 4, static_cast<std::uint16_t>(next));
    PutHalf(header + 6, static_cast<std::uint16_t>(next >> 16));
    std::size_t at = 0;
    if (!Write(target, at, header, sizeof header))
        return false;
    // The live records as they are: each already carries its own head and CRC.
    for (std::uint16_t key = 0; key < kKeys && active_ >= 0; ++key) {
        // A key that the batch replaces is copied as well; the batch is written after it, so the
        // new record wins in the scan.
        if (index_[key] == 0)
            continue;
        const std::uint8_t* record = flash_.Sector(active_) + index_[key] - 1;
        if (!Write(target, at, record, kRecordHead + Padded(Half(record + 2))))
            return false;
    }
    return AppendBatch(target, at);
}

bool ProgramStore::Commit() {
    if (batchSize_ == 0)
        return true;
    bool done = false;
    std::size_t at = end_;
    if (active_ >= 0 && clean_ && at + batchSize_ + kRecordHead <= flash_.SectorSize())
        done = AppendBatch(active_, at);
    else
        done = Compact();
    // The batch is given up even when writing failed: to try again, the values must be Put again.
    batchSize_ = 0;
    // What the flash holds now is the truth, whether the writes went through or not.
    Load();
    return done;
}

} // namespace engine
