#pragma once
// Test scaffolding: a temporary directory, and an emulated reader that the
// library is connected to over a real seqpacket socket (USB) or a real
// pseudo-terminal (serial).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/testing/temp_dir.h"
#include "marklink.h"
#include "reader_emulator.h"

namespace marklink_test {

using TempDir = testsupport::TempDir;

enum class Link { kUsb, kSerial };

inline std::string LinkName(const testing::TestParamInfo<Link>& info)
{
    return info.param == Link::kUsb ? "Usb" : "Serial";
}

// Points the library's USB scan at numbered sockets in dir.
inline void UseUsbNodesIn(const TempDir& dir)
{
    ::setenv("MARKLINK_USB_PATH", (dir / "omr%d").c_str(), 1);
}

// Short enough to keep timeout tests quick, long enough for a loaded machine.
constexpr int kTestReceiveTimeoutMs = 1000;

// Ends the test program when what it guards has not finished within the
// limit (far beyond any time limit it should keep): a call that never
// returns fails with its name instead of hanging the run.
class Watchdog {
public:
    explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(30))
        : what_(std::move(what)), thread_([this, limit] { Watch(limit); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        if (finished_.wait_for(lock, limit, [this] { return done_; }))
            return;
        std::fprintf(stderr, "still running after %lld s: %s\n", static_cast<long long>(limit.count()), what_.c_str());
        std::abort();
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

// An emulated reader with the library connected to it.
class ReaderSession {
public:
    explicit ReaderSession(Link link) : link_(link)
    {
        if (link == Link::kUsb) {
            reader_ = emulator::ReaderEmulator::ServeSocket(dir_ / "omr0");
            UseUsbNodesIn(dir_);
            opened_ = OMR_OpenDeviceUSB() == 0;
        } else {
            reader_ = emulator::ReaderEmulator::ServePseudoTerminal();
            opened_ = OMR_OpenDeviceSerial(reader_->Path().c_str(), 115200) == 0;
        }
        OMR_SetRecvTimeOut(kTestReceiveTimeoutMs);
    }
    ~ReaderSession()
    {
        OMR_CloseDevice();
        OMR_SetLogMode(0);
        _OMR_InitialSystem();
    }
    bool Opened() const { return opened_; }
    Link GetLink() const { return link_; }
    emulator::ReaderEmulator& Reader() { return *reader_; }
    const TempDir& Dir() const { return dir_; }

private:
    Link link_;
    TempDir dir_;
    std::unique_ptr<emulator::ReaderEmulator> reader_;
    bool opened_ = false;
};

// Parameterised over both kinds of connection.
class ReaderTest : public testing::TestWithParam<Link> {
protected:
    void SetUp() override
    {
        session_ = std::make_unique<ReaderSession>(GetParam());
        ASSERT_TRUE(session_->Opened());
    }
    void TearDown() override { session_.reset(); }
    emulator::ReaderEmulator& Reader() { return session_->Reader(); }
    Link GetLink() const { return GetParam(); }

private:
    std::unique_ptr<ReaderSession> session_;
};

}  // namespace marklink_test
