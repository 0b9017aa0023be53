#pragma once

#include "engine/Flash.h"

#include <cstddef>
#include <cstdint>

// What the screen keeps through a power loss, as a log over two flash sectors. A record is a
// key's new value; a commit record ends a batch. Reading takes the records of a batch only
// once its commit is whole, so a power cut inside a batch leaves the state before it. When the
// active sector is full, the live records and the new batch are written into the other sector
// with a higher generation and its commit last, and only then is that sector the active one:
// write new, then switch. The old sector is erased only at the switch after that.
namespace engine {

class ProgramStore {
public:
    static constexpr std::uint16_t kKeys = 256;
    static constexpr std::size_t kMaxValue = 1100;
    static constexpr std::size_t kMaxBatch = 4096;

    explicit ProgramStore(IFlash& flash) : flash_(flash) {}

    // Reads the flash: the sector of the highest generation with a whole commit.
    void Load();
    // The committed value of `key`; false when there is none.
    bool Get(std::uint16_t key, const std::uint8_t*& data, std::size_t& size) const;

    // A batch: Put every new value, then Commit. False from Put when the batch is full or a
    // value too long; false from Commit when the flash refused or has no room (the state read
    // back is then still the one before the batch).
    bool Put(std::uint16_t key, const std::uint8_t* data, std::size_t size);
    bool Commit();
    void Discard() { batchSize_ = 0; }

private:
    struct Scan {
        bool sound = false;
        std::uint32_t generation = 0;
        std::size_t end = 0; // after the last whole record
        bool clean = false;  // erased from `end` on
    };
    Scan ScanSector(int sector, std::uint32_t* index);
    bool AppendBatch(int sector, std::size_t& at);
    bool Compact();
    bool Write(int sector, std::size_t& at, const std::uint8_t* data, std::size_t size);

    IFlash& flash_;
    int active_ = -1;
    std::uint32_t generation_ = 0;
    std::size_t end_ = 0;
    bool clean_ = false;
    std::uint32_t index_[kKeys] = {}; // offset + 1 of a key's record in the active sector
    std::uint32_t scratch_[kKeys] = {};
    std::uint32_t pending_[kKeys] = {};
    std::uint8_t batch_[kMaxBatch] = {};
    std::size_t batchSize_ = 0;
};

} // namespace engine
