/*
 * Sends a list of programs through a control and checks what arrived by comparing hashes. SendAll
 * makes the calls in three port sessions; SentHash then works out from the list what the screen
 * should hold, and StoredHash reads what it does hold. Both pass the power-on record first and the
 * programs in slot order to Hash, so the results can be compared. The screen's state is read only
 * inside WithEngine, because the line runs on its own thread.
 */
#pragma once

#include "comm/control/ScreenControl.h"
#include "comm/protocol/ProgramImage.h"
#include "support/ScreenLink.h"

#include <QCryptographicHash>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

// What the tests of the real control over a line share: a list, the calls a Send all makes
// of it, and what the screen stored of it.

struct List {
    ProgramRecord powerOn;
    std::vector<ProgramRecord> programs;
};

inline List ThreePrograms() {
    List list;
    list.powerOn = MakeProgram("欢迎光临", {0, 0, 2, 2}, 3, 255, 20);
    list.programs.push_back(MakeProgram("今日特价 ABC", {1, 1, 2, 2, 0, 0, 3, 3}, 0, 7, 30, 1));
    list.programs.push_back(MakeProgram("Hello, 条屏!", {2}, 2, 3, 250));
    list.programs.push_back(MakeProgram("营业时间 8:00-22:00", {0, 1, 2, 3}, 4, 255, 50));
    return list;
}

// Sends a list as a Send all does: the programs, then the parameters, then the reset.
inline bool SendAll(IScreenControl& c, const List& list, std::uint16_t screen = 0) {
    // The power-on program goes to slot 223, the others to slots from 0. A failed call returns at
    // once, without closing the port.
    if (!c.OpenPort(1) || !c.SendProgram(screen, 223, list.powerOn))
        return false;
    for (std::size_t i = 0; i < list.programs.size(); ++i)
        if (!c.SendProgram(screen, static_cast<std::uint16_t>(i), list.programs[i]))
            return false;
    c.ClosePort();
    const auto count = static_cast<std::uint16_t>(list.programs.size());
    if (!c.OpenPort(1) || !c.SendScreenValue(screen, 3) || !c.SendScreenNumber(screen) ||
        !c.SetScreenWidth(screen, 192) || !c.SetProgramCount(screen, count))
        return false;
    c.ClosePort();
    if (!c.OpenPort(1) || !c.SetScreenWidth(screen, 192) || !c.ResetScreen(screen))
        return false;
    c.ClosePort();
    return true;
}

// Hashes the records' raw memory, so the order and any padding bytes count as well as the fields.
inline QByteArray Hash(const std::vector<const ProgramRecord*>& records) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ProgramRecord* r : records)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(r), sizeof *r));
    return hash.result();
}

inline QByteArray SentHash(const List& list) {
    std::vector<ProgramRecord> received{program_image::AsReceived(list.powerOn)};
    for (const ProgramRecord& r : list.programs)
        received.push_back(program_image::AsReceived(r));
    std::vector<const ProgramRecord*> pointers;
    // Pointers are taken only once `received` is complete, since a push_back may move its records.
    for (const ProgramRecord& r : received)
        pointers.push_back(&r);
    return Hash(pointers);
}

inline QByteArray StoredHash(ScreenLink& link, std::size_t count) {
    return link.line->WithEngine([count](ScreenEngine& e) {
        // The pointers lead into the engine's own state, so the hash is finished before the lock
        // is released.
        std::vector<const ProgramRecord*> pointers{&e.State().powerOn};
        for (std::size_t i = 0; i < count; ++i)
            pointers.push_back(&e.State().programs[i]);
        return Hash(pointers);
    });
}

inline int Applied(ScreenLink& link, std::uint8_t command) {
    return link.line->WithEngine([command](ScreenEngine& e) {
        // A command with no entry counts as 0.
        auto it = e.Applied().find(command);
        return it == e.Applied().end() ? 0 : it->second;
    });
}

// Counts the calling thread's processor time only, so sleeping or blocking adds nothing; the
// difference of two readings is the cost of the work between them.
inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The largest frame there is: a full 510-byte text whose colours need a byte each.
inline ProgramRecord LargestProgram() {
    ProgramRecord r = MakeProgram("", {0});
    for (std::uint16_t i = 0; i < ProgramRecord::kCells; ++i) {
        r.m_cells[i].ch = static_cast<std::uint8_t>('A' + i % 26);
        // Neighbouring cells never share a colour, even where the cycle wraps from 6 to 0. Cell
        // 27, for one, gets 'B' and colour 6.
        r.m_cells[i].colour = static_cast<std::uint8_t>(i % 7);
    }
    return r;
}

// True once `done` holds, trying until `limit`.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // `done` is tested before the clock, so it runs at least once and once more after the last
    // sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
