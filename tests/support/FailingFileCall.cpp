/*
 * Defines fsync, fdatasync, linkat and rename in the executable itself, so that calls to them come
 * here first. While a FailingFileCall lives, calls of its kind are counted and refused with EIO;
 * the others go on to the C library's own function. The two atomics are the whole state, shared by
 * all threads of the process.
 */
#include "support/FailingFileCall.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> g_failing{FailingFileCall::None};
std::atomic<int> g_failures{0};

bool Fails(FailingFileCall::Call call) {
    if (g_failing.load() != call)
        return false;
    ++g_failures;
    errno = EIO;
    return true;
}

// The C library's own function of that name.
template <typename Function> Function* Real(const char* name) {
    // RTLD_NEXT looks past the object that asks; an ordinary lookup could find the wrapper above
    // again and recurse without end.
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

FailingFileCall::FailingFileCall(Call call) {
    g_failures = 0;
    g_failing = call;
}

FailingFileCall::~FailingFileCall() {
    g_failing = None;
}

int FailingFileCall::Failures() {
    return g_failures.load();
}

extern "C" {

int fsync(int fd) {
    static auto* real = Real<int(int)>("fsync");
    return Fails(FailingFileCall::Sync) ? -1 : real(fd);
}

int fdatasync(int fd) {
    static auto* real = Real<int(int)>("fdatasync");
    return Fails(FailingFileCall::Sync) ? -1 : real(fd);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
    static auto* real = Real<int(int, const char*, int, const char*, int)>("linkat");
    return Fails(FailingFileCall::Place) ? -1 : real(fromDir, from, toDir, to, flags);
}

int rename(const char* from, const char* to) noexcept {
    static auto* real = Real<int(const char*, const char*)>("rename");
    return Fails(FailingFileCall::Place) ? -1 : real(from, to);
}

} // extern "C"
