/*
 * Reads and writes the preview window's placement in the [Form] section of an INI file. Reading
 * and writing both start from LoadOrEmpty, so a file that cannot be loaded reads as all defaults
 * and is rewritten from scratch, while a file that loads keeps its other sections and keys.
 */
#include "preview_placement.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/program_files.h"
#include "common/text_file.h"

namespace varenta {

namespace {

constexpr const char* kSection = "Form";
constexpr const char* kFileName = "PrintImage.ini";

common::IniFile LoadOrEmpty(const std::string& path)
{
    try {
        return common::IniFile::Load(path);
    } catch (const common::IoError&) {
        return {};
    }
}

// A key counts as stored only when it is present and ParseWholeNumber's result tests true;
// ReadInteger alone cannot say whether its value came from the file or from the default.
bool ParseStored(const common::IniFile& ini, const char* key)
{
    auto value = ini.Value(kSection, key);
    return value && common::ParseWholeNumber(*value);
}

}  // namespace

std::string PlacementFilePath()
{
    return common::SettingsFilePath(kFileName, common::SettingsSeed::kNone);
}

std::string PlacementFilePath(const std::string& directory)
{
    // Only one trailing slash is dropped, so "dir/" and "dir" both give "dir/PrintImage.ini".
    std::string dir = directory;
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return dir + "/" + kFileName;
}

WindowPlacement ReadPlacement(const std::string& path)
{
    const common::IniFile ini = LoadOrEmpty(path);
    const WindowPlacement defaults;
    WindowPlacement p;
    p.Left = ini.ReadInteger(kSection, "Left", defaults.Left);
    p.Top = ini.ReadInteger(kSection, "Top", defaults.Top);
    p.Width = ini.ReadInteger(kSection, "Width", defaults.Width);
    p.Height = ini.ReadInteger(kSection, "Height", defaults.Height);
    // Both keys are needed: a file holding Left=100 but no Top still moves Left to 100, yet the
    // window is centred because PositionStored is false.
    p.PositionStored = ParseStored(ini, "Left") && ParseStored(ini, "Top");
    // A stored Width=0 or Width=-5 becomes the default 680, and the same holds for Height with
    // 530.
    if (p.Width < 1)
        p.Width = defaults.Width;
    if (p.Height < 1)
        p.Height = defaults.Height;
    return p;
}

void WritePlacement(const std::string& path, const WindowPlacement& placement)
{
    common::IniFile ini = LoadOrEmpty(path);
    // This snapshot is compared with the text after the four writes, so an existing file whose
    // values are unchanged is never saved.
    const std::string before = ini.Text();
    ini.WriteInteger(kSection, "Left", placement.Left);
    ini.WriteInteger(kSection, "Top", placement.Top);
    ini.WriteInteger(kSection, "Width", placement.Width);
    ini.WriteInteger(kSection, "Height", placement.Height);
    // The window where it was: the file keeps its bytes (and its time).
    if (ini.Exists() && ini.Text() == before)
        return;
    ini.Save(path);
}

}  // namespace varenta
