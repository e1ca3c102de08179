#include "settings.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/program_files.h"
#include "varenta/core/settings.h"

namespace sheetrun {

std::string VarentaConfigPath(const std::string& executableDirectory)
{
    return varenta::ConfigPath(executableDirectory);
}

std::string OwnConfigPath(const std::string& executableDirectory)
{
    return executableDirectory + "/sheetrun.ini";
}

std::string OwnConfigFileOfThisRun()
{
    return common::SettingsFilePath("sheetrun.ini", common::SettingsSeed::kNone);
}

bool ReadSheetrunSettings(varenta::RunState& state, ReaderSettings& reader,
                          const std::string& varentaConfig, const std::string& ownConfig)
{
    const common::IniFile ini = common::IniFile::Load(varentaConfig);
    varenta::ReadSettings(state, ini);
    const ReaderSettings defaults;
    reader.delaytime = ini.ReadInteger("Reader", "delaytime", defaults.delaytime);
    if (reader.delaytime < 0)
        reader.delaytime = 0;
    // Kept for older installations' files; see ReaderSettings::readertype.
    reader.readertype = ini.ReadString("Reader", "readertype", defaults.readertype);
    reader.port = ini.ReadString("Reader", "port", defaults.port);
    reader.baudrate = ini.ReadInteger("Reader", "baudrate", defaults.baudrate);
    reader.varentatimeout = ini.ReadInteger("Reader", "varentatimeout", defaults.varentatimeout);
    if (reader.varentatimeout < 1)
        reader.varentatimeout = defaults.varentatimeout;
    // The window's place is a convenience: an own file that cannot be read
    // gives the default geometry, and must not pass for a missing
    // varenta.ini.
    common::IniFile own;
    try {
        own = common::IniFile::Load(ownConfig);
    } catch (const common::IoError&) {
    }
    state.form = varenta::ReadFormGeometry(own);
    return ini.Exists();
}

}  // namespace sheetrun
