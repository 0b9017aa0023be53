// The program store over a model of the flash that keeps its rules (erase whole sectors, program
// erased words only) and can lose power after any number of operations: what is read back after
// a cut is the state before the batch or after it, never a mix.
#include "engine/ProgramStore.h"
#include "firmware/Keeping.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

class FlashModel : public IFlash {
public:
    explicit FlashModel(std::size_t sectorSize)
        : size_(sectorSize), memory_{std::vector<std::uint8_t>(sectorSize, 0xFF),
                                     std::vector<std::uint8_t>(sectorSize, 0xFF)} {}

    std::size_t SectorSize() const override { return size_; }
    const std::uint8_t* Sector(int sector) const override { return memory_[sector].data(); }

    bool Erase(int sector) override {
        ++erases;
        if (!Tick()) {
            // A cut erase leaves the sector neither old nor erased.
            for (std::size_t i = 0; i < size_; i += 3)
                memory_[sector][i] = 0xFF;
            return false;
        }
        std::fill(memory_[sector].begin(), memory_[sector].end(), 0xFF);
        return true;
    }

    bool Program(int sector, std::size_t offset, const std::uint8_t* data,
                 std::size_t size) override {
        EXPECT_EQ(offset % kWord, 0u);
        EXPECT_EQ(size % kWord, 0u);
        for (std::size_t w = 0; w < size; w += kWord) {
            for (std::size_t i = 0; i < kWord; ++i)
                EXPECT_EQ(memory_[sector][offset + w + i], 0xFF) << "programmed twice";
            if (!Tick()) {
                // A word cut half way: some of its bits went to 0.
                memory_[sector][offset + w] &= data[w];
                return false;
            }
            for (std::size_t i = 0; i < kWord; ++i)
                memory_[sector][offset + w + i] = data[w + i];
        }
        return true;
    }

    // The operations left before the power goes; negative: never.
    long budget = -1;
    long operations = 0;
    int erases = 0;

private:
    bool Tick() {
        ++operations;
        if (budget == 0)
            return false;
        if (budget > 0)
            --budget;
        return true;
    }

    std::size_t size_;
    std::vector<std::uint8_t> memory_[2];
};

using State = std::map<std::uint16_t, std::string>;

State Read(ProgramStore& store) {
    State state;
    for (std::uint16_t key = 0; key < ProgramStore::kKeys; ++key) {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        if (store.Get(key, data, size))
            state[key] = std::string(reinterpret_cast<const char*>(data), size);
    }
    return state;
}

bool Apply(ProgramStore& store, const State& batch) {
    for (const auto& [key, value] : batch)
        if (!store.Put(key, reinterpret_cast<const std::uint8_t*>(value.data()), value.size()))
            return false;
    return store.Commit();
}

State Merged(State base, const State& batch) {
    for (const auto& [key, value] : batch)
        base[key] = value;
    return base;
}

// A list of `programs` programs, each text marked with `mark`, and its count.
State List(int programs, char mark) {
    State list;
    for (int i = 0; i < programs; ++i)
        list[static_cast<std::uint16_t>(i)] = std::string(20 + i % 13, mark) + std::to_string(i);
    list[240] = std::to_string(programs);
    return list;
}

} // namespace

TEST(ProgramStore, KeepsWhatWasCommittedAcrossALoad) {
    FlashModel flash(4096);
    ProgramStore store(flash);
    store.Load();
    EXPECT_TRUE(Read(store).empty());
    const State first = List(5, 'a');
    ASSERT_TRUE(Apply(store, first));
    const State second = {{2, "replaced"}, {240, "5"}};
    ASSERT_TRUE(Apply(store, second));
    ProgramStore reborn(flash);
    reborn.Load();
    EXPECT_EQ(Read(reborn), Merged(first, second));
}

TEST(ProgramStore, FillingASectorSwitchesToTheOtherWithTheLiveRecords) {
    FlashModel flash(2048);
    ProgramStore store(flash);
    store.Load();
    State expected;
    for (int round = 0; round < 40; ++round) {
        const State batch = {
            {static_cast<std::uint16_t>(round % 3), std::string(60, 'a' + round % 26)},
            {240, std::to_string(round)}};
        ASSERT_TRUE(Apply(store, batch)) << round;
        expected = Merged(expected, batch);
        ProgramStore reborn(flash);
        reborn.Load();
        ASSERT_EQ(Read(reborn), expected) << round;
    }
}

TEST(ProgramStore, APowerCutAtAnyStepLeavesTheOldListOrTheNew) {
    const State old = List(8, 'o');
    const State batch = List(5, 'n');
    // The old list written once leaves room to append the new one; written three times (a
    // sector of superseded records), the new one goes to the other sector with the live ones.
    struct Case {
        int oldWrites;
        bool switches;
    };
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        const auto start = [&](ProgramStore& store) {
            store.Load();
            for (int i = 0; i < c.oldWrites; ++i)
                ASSERT_TRUE(Apply(store, old));
        };
        long steps = 0;
        {
            FlashModel flash(1024);
            ProgramStore store(flash);
            start(store);
            const long before = flash.operations;
            const int erasesBefore = flash.erases;
            ASSERT_TRUE(Apply(store, batch));
            steps = flash.operations - before;
            ASSERT_EQ(flash.erases > erasesBefore, c.switches);
        }
        ASSERT_GT(steps, 2);
        for (long cut = 0; cut <= steps; ++cut) {
            SCOPED_TRACE(testing::Message() << "old written " << c.oldWrites << " cut " << cut);
            FlashModel flash(1024);
            ProgramStore store(flash);
            start(store);
            flash.budget = cut;
            const bool done = Apply(store, batch);
            flash.budget = -1;
            ProgramStore reborn(flash);
            reborn.Load();
            const State after = Read(reborn);
            if (done)
                EXPECT_EQ(after, Merged(old, batch));
            else
                EXPECT_TRUE(after == old || after == Merged(old, batch));
            // The store goes on after the cut: the next batch lands whole.
            const State next = {{1, "after the cut"}};
            ASSERT_TRUE(Apply(reborn, next));
            ProgramStore again(flash);
            again.Load();
            EXPECT_EQ(Read(again), Merged(after, next));
        }
    }
}

TEST(ProgramStore, RefusesWhatDoesNotFitAndKeepsTheState) {
    FlashModel flash(1024);
    ProgramStore store(flash);
    store.Load();
    const State small = {{0, "kept"}};
    ASSERT_TRUE(Apply(store, small));
    const std::string big(ProgramStore::kMaxValue, 'x');
    EXPECT_FALSE(store.Put(300, reinterpret_cast<const std::uint8_t*>(big.data()), 4));
    EXPECT_FALSE(Apply(store, {{1, big}})) << "a value larger than a sector";
    ProgramStore reborn(flash);
    reborn.Load();
    EXPECT_EQ(Read(reborn), small);
}

namespace {

// A compact image of `length` cells of `ch` in colour 1, one colour byte a cell.
std::vector<std::uint8_t> Image(std::uint8_t ch, std::size_t length) {
    std::vector<std::uint8_t> image{3,
                                    0,
                                    10,
                                    0,
                                    static_cast<std::uint8_t>(length),
                                    static_cast<std::uint8_t>(length >> 8),
                                    kColoursPlain};
    image.insert(image.end(), length, ch);
    image.insert(image.end(), length, 1);
    return image;
}

} // namespace

// The firmware's state over the store: programs and parameters come back after a restart,
// and a program the flash has no room for is refused with the ones before it kept.
TEST(ProgramStore, TheFirmwaresProgramsAndParametersComeBackAfterARestart) {
    FlashModel flash(16 * 1024); // as under QEMU
    std::vector<std::uint16_t> kept;
    {
        ProgramStore store(flash);
        keeping::StoreState state(store);
        state.SetParams({7, 3, 96});
        Program program;
        for (std::uint16_t n = 0; n < kListSize; ++n) {
            const std::vector<std::uint8_t> image =
                Image(static_cast<std::uint8_t>('A' + n % 26), Program::kCells);
            ASSERT_TRUE(DecodeImage(image.data(), image.size(), program));
            if (!state.Put(n, program, image.data(), image.size()))
                break;
            kept.push_back(n);
        }
    }
    ASSERT_FALSE(kept.empty());
    ASSERT_LT(kept.size(), kListSize) << "the flash model is to run out of room";

    ProgramStore store(flash);
    const keeping::StoreState state(store);
    EXPECT_EQ(state.Params().value, 7);
    EXPECT_EQ(state.Params().count, 3);
    EXPECT_EQ(state.Params().width, 96);
    Program program;
    for (std::uint16_t n : kept) {
        ASSERT_TRUE(state.Get(n, program)) << n;
        EXPECT_EQ(program.TextLength(), Program::kCells);
        EXPECT_EQ(program.cells[0].ch, 'A' + n % 26);
        EXPECT_EQ(program.cells[0].colour, 1);
    }
    EXPECT_FALSE(state.Get(static_cast<std::uint16_t>(kept.size()), program));
}
