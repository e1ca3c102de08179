#pragma once
// The working directory's lock. A reading run and the varenta runs it hands
// cards to share the working directory's hand-off file "CARD.$$$" and the
// printer work file "$$$": two reading runs in one directory would hand
// each other's cards over. So a reading run holds an advisory lock on the
// directory for as long as it runs, and varenta takes the same lock before
// it reads a hand-off file.
//
// The lock is flock(2) on the directory itself (nothing is created in it).
// sheetrun hands its lock on to the varenta it starts: the locked
// descriptor stays open across the exec, and kWorkLockVariable names it;
// varenta finds the directory locked through that descriptor and goes on.
// Any other varenta or sheetrun in that directory is refused at once.
// Where the file system cannot lock at all, runs go on unlocked.
#include <string>
#include <string_view>

namespace varenta {

// The environment variable naming the descriptor a child inherits its
// parent's lock through.
inline constexpr std::string_view kWorkLockVariable = "VARENTA_WORK_LOCK";

class WorkDirectoryLock {
public:
    enum class Outcome {
        kHeld,        // this process holds the directory (or its parent does, for it)
        kInUse,       // another live run holds it
        kUnavailable, // the directory could not be opened or locked otherwise: unlocked
    };

    WorkDirectoryLock() = default;
    ~WorkDirectoryLock();
    WorkDirectoryLock(const WorkDirectoryLock&) = delete;
    WorkDirectoryLock& operator=(const WorkDirectoryLock&) = delete;

    // Takes the lock of directory ("" the current one) without waiting.
    Outcome Take(const std::string& directory);
    // The same, for a program that a reading run starts: a descriptor named
    // by kWorkLockVariable that holds the lock of the same directory is
    // taken over instead of a lock of its own.
    Outcome TakeHandedOn(const std::string& directory);
    // Lets go (also done by the destructor, and by the process's end).
    void Release();

    // The locked descriptor, -1 when none: a child started with this
    // descriptor open and kWorkLockVariable naming it shares the lock.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    bool inherited_ = false;
};

// The directory as the user knows it for messages: absolute ("" and
// relative names made absolute from the current directory).
std::string DirectoryForMessages(const std::string& directory);

}  // namespace varenta
