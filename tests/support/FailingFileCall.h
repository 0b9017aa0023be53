#pragma once

// While it lives, some calls of the C library fail with EIO for the whole process: Sync
// (fsync, fdatasync) stands for a disk that cannot keep what was written, Place (linkat,
// rename) for a file that cannot be put in its place. The test executable that links
// FailingFileCall.cpp takes these calls for itself, Qt's included.
class FailingFileCall {
public:
    enum Call { None, Sync, Place };

    explicit FailingFileCall(Call call);
    ~FailingFileCall();
    FailingFileCall(const FailingFileCall&) = delete;
    FailingFileCall& operator=(const FailingFileCall&) = delete;

    // How often a call failed since the last one was made to fail.
    static int Failures();
};
