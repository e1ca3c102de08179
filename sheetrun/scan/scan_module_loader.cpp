/*
 * Finds the scan module file and loads it with dlopen under a lock, then checks its table before
 * handing it out. A successful table is cached for the rest of the process. A failed load is not
 * cached, so the next call tries dlopen again. UnavailableSource wraps a message in a CardSource
 * that shows the message on Open and ends any read with RunEnd::kReaderNotReady.
 */
#include "scan_module.h"

#include "sheetrun/messages.h"
#include "sheetrun/reading_run.h"

#include <dlfcn.h>
#include <unistd.h>
#include <mutex>

namespace sheetrun::scan {

namespace {

class Unavailable : public CardSource {
public:
    explicit Unavailable(std::string message) : message_(std::move(message)) {}
    // Returning false after showing the message is how a source reports that it could not be
    // opened.
    bool Open(ReadingUi& ui) override
    {
        ui.ShowMessage(message_);
        return false;
    }
    Feed Next(int, SourcedCard&, RunEnd& end, ReadingUi&) override
    {
        end = RunEnd::kReaderNotReady;
        return Feed::kEnded;
    }
    void Stop(bool) override {}
    bool PagesStandAlone() const override { return true; }

private:
    std::string message_;
};

}  // namespace

std::string ScanModulePath(const std::string& executableDirectory)
{
    const std::string directory = executableDirectory.empty() ? std::string(".") : executableDirectory;
    const std::string beside = directory + "/" + kScanModuleFileName;
    const std::string installed = directory + "/" + SHEETRUN_SCAN_MODULE_FROM_BIN + "/" + kScanModuleFileName;
    // The beside path wins unless it is missing and the installed one exists. When neither exists,
    // beside is returned, so the later dlopen error names that path.
    return ::access(beside.c_str(), F_OK) != 0 && ::access(installed.c_str(), F_OK) == 0 ? installed : beside;
}

const ScanModule* LoadScanModule(const std::string& directory, std::string& problem, std::string& modulePath)
{
    // These function statics give one lock and one cached table per process. modulePath is still
    // recomputed on every call, even after a load succeeded.
    static std::mutex guard;
    static const ScanModule* loaded = nullptr;
    const std::lock_guard<std::mutex> lock(guard);
    modulePath = ScanModulePath(directory);
    if (loaded)
        return loaded;
    // Its own symbols stay its own (RTLD_LOCAL); every reference is bound
    // now, so a module that does not fit fails here and not mid-run.
    void* handle = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror can return null; in that case the problem reads just "dlopen".
    if (!handle) {
        const char* why = ::dlerror();
        problem = why ? why : "dlopen";
        return nullptr;
    }
    using Entry = const ScanModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kScanModuleEntry));
    const ScanModule* module = entry ? entry() : nullptr;
    // A refused table is one that is null, has another version, or has any null function pointer.
    // Its handle is closed and nothing is cached.
    if (!module || module->version != kScanModuleVersion || !module->imageFolder || !module->scanner ||
        !module->loadGeometry) {
        problem = messages::kScanModuleOfAnotherBuild;
        ::dlclose(handle);
        return nullptr;
    }
    // The handle of an accepted module is never closed, so the code behind the table stays mapped.
    loaded = module;
    return loaded;
}

std::unique_ptr<CardSource> UnavailableSource(std::string sjisMessage)
{
    return std::make_unique<Unavailable>(std::move(sjisMessage));
}

}  // namespace sheetrun::scan
