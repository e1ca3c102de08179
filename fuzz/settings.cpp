// The configuration files as both programs read them, on any bytes: the
// settings with their defaults, the window geometry brought onto a screen,
// and Sheetrun's reader settings (through memory files, as it takes paths).
#include "sheetrun/settings.h"
#include "varenta/core/settings.h"

#include "common/ini_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string MemoryFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create(name, 0);
    if (fd < 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const common::IniFile ini = common::IniFile::Parse(text);

    varenta::RunState state;
    varenta::ReadSettings(state, ini);
    const int letters = state.settings.number_of_letters;
    if (letters < 0 || letters > 1000)
        std::abort();

    const varenta::ScreenArea screen{0, 0, 1920, 1040};
    const varenta::FormGeometry fitted = varenta::FitOnScreens(varenta::ReadFormGeometry(ini), {screen});
    if (fitted.Width < varenta::kMinFormSide || fitted.Height < varenta::kMinFormSide ||
        fitted.Width > screen.Width || fitted.Height > screen.Height)
        std::abort();

    // The same bytes as Varenta's file and as Sheetrun's own.
    static const std::string varentaIni = MemoryFile("varenta.ini", nullptr, 0);
    static const std::string sheetrunIni = MemoryFile("sheetrun.ini", nullptr, 0);
    for (const std::string& path : {varentaIni, sheetrunIni}) {
        const int fd = std::atoi(path.c_str() + std::string("/proc/self/fd/").size());
        if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
            std::abort();
    }
    varenta::RunState sheetState;
    sheetrun::ReaderSettings reader;
    sheetrun::ReadSheetrunSettings(sheetState, reader, varentaIni, sheetrunIni);
    if (reader.delaytime < 0)
        std::abort();
    return 0;
}
